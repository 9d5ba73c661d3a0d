/*
 * Checks that the mutex serves waiters in arrival order, lets a cancelled waiter leave the queue,
 * and keeps holders apart. A lock attempt yields an optional guard, empty when the token fired,
 * and the guard's end passes the turn on. The ordering tests hold the mutex and use the queue
 * length to know when a thread has joined the queue.
 */
#include "rt/fifo_mutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace parlune::rt {
namespace {

// Waits (bounded) until the mutex has that many holders and waiters.
void await_queue(FifoMutex& mutex, std::size_t length) {
  // The limit turns a thread that does not queue into a failed check instead of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (mutex.queue_length() != length && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(mutex.queue_length(), length);
}

TEST(FifoMutex, WaitersAreServedInTheOrderTheyAsked) {
  FifoMutex mutex;
  auto held = mutex.lock();
  ASSERT_TRUE(held);
  // A separate lock protects the vector, so recording does not rely on the mutex under test.
  std::mutex order_mutex;
  std::vector<int> order;
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 5; ++i) {
    waiters.emplace_back([&, i] {
      auto guard = mutex.lock();
      std::lock_guard lock(order_mutex);
      order.push_back(i);
    });
    // The length counts the holder too: after starting thread 0 it must be 2, after thread 4 it
    // must be 6. Without this wait the threads could queue in another order than they were
    // started.
    await_queue(mutex, static_cast<std::size_t>(i) + 2);
  }
  held->release();
  // Destroying the jthreads joins them, so order is complete when it is read.
  waiters.clear();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(mutex.queue_length(), 0u);
}

TEST(FifoMutex, AWaiterWhoseTokenFiresLeavesWithoutBlockingThoseBehind) {
  FifoMutex mutex;
  auto held = mutex.lock();
  CancellationToken middle_token;
  bool middle_got_it = true;
  std::jthread middle([&] { middle_got_it = mutex.lock(middle_token).has_value(); });
  await_queue(mutex, 2);
  bool last_got_it = false;
  std::jthread last([&] { last_got_it = mutex.lock().has_value(); });
  await_queue(mutex, 3);
  // The mutex is still held here, so middle can end only through its token, from between the
  // holder and last.
  middle_token.cancel();
  middle.join();
  EXPECT_FALSE(middle_got_it);
  held->release();
  last.join();
  EXPECT_TRUE(last_got_it);
}

TEST(FifoMutex, ATokenFiredBeforeTheTurnComesGivesUpEvenWhenTheTurnIsNext) {
  FifoMutex mutex;
  CancellationToken fired;
  fired.cancel();
  EXPECT_FALSE(mutex.lock(fired));  // free mutex, fired token: not taken
  EXPECT_EQ(mutex.queue_length(), 0u);
  EXPECT_TRUE(mutex.lock());
}

TEST(FifoMutex, AMovedGuardReleasesOnce) {
  FifoMutex mutex;
  {
    auto first = mutex.lock();
    FifoMutex::Guard moved = std::move(*first);
    // This destroys the moved-from guard, which must not release: the length stays 1 until moved
    // leaves the scope.
    first.reset();
    EXPECT_EQ(mutex.queue_length(), 1u);
  }
  EXPECT_EQ(mutex.queue_length(), 0u);
  auto again = mutex.lock();
  EXPECT_TRUE(again);
}

TEST(FifoMutex, ManyContendersNeverHoldItTogether) {
  FifoMutex mutex;
  int inside = 0;
  int most_inside = 0;
  long counter = 0;
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([&] {
        for (int i = 0; i < 500; ++i) {
          auto guard = mutex.lock();
          // These plain ints have no protection but the mutex. Two holders at once could raise
          // inside to 2, which most_inside would keep.
          most_inside = std::max(most_inside, ++inside);
          ++counter;
          --inside;
        }
      });
    }
  }
  EXPECT_EQ(most_inside, 1);
  EXPECT_EQ(counter, 8 * 500);
}

}  // namespace
}  // namespace parlune::rt
