/*
 * Exercises the bounded and unbounded channels and the oneshot reply channel from the caller's
 * side. Senders and receivers come in pairs, values pass through a shared queue, and the tests end
 * a wait in turn by a value, by dropping the other end, by a token or by a deadline. Blocking
 * cases use a second thread that is joined before its scope ends. The last test attaches a
 * continuation to the oneshot receiver instead of waiting on it.
 */
#include "rt/channel.h"
#include "rt/oneshot.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace parlune::rt {
namespace {

using namespace std::chrono_literals;

TEST(Channel, BoundedChannelRefusesTrySendWhenFullAndKeepsOrder) {
  auto [tx, rx] = channel<int>(2);
  ASSERT_TRUE(tx.try_send(1));
  ASSERT_TRUE(tx.try_send(2));
  auto full = tx.try_send(3);
  ASSERT_FALSE(full);
  EXPECT_EQ(full.error(), SendError::Full);
  EXPECT_STREQ(to_text(full.error()), "no available capacity");
  EXPECT_EQ(*rx.recv(), 1);
  EXPECT_EQ(*rx.recv(), 2);
  // An empty queue gives no value here; the sender is still alive, so this is not the closed case.
  EXPECT_FALSE(rx.try_recv().has_value());
}

TEST(Channel, RefusedTrySendFromLeavesTheValueWithTheCaller) {
  auto [tx, rx] = channel<std::vector<int>>(1);
  std::vector<int> first{1, 2};
  ASSERT_TRUE(tx.try_send_from(first));
  std::vector<int> second{3, 4};
  // The single slot holds first, so second is refused. It must keep its contents, since the caller
  // may want to retry with the same vector.
  EXPECT_EQ(tx.try_send_from(second).error(), SendError::Full);
  EXPECT_EQ(second, (std::vector<int>{3, 4}));
  rx.close();
  EXPECT_EQ(tx.try_send_from(second).error(), SendError::Closed);
  EXPECT_EQ(second, (std::vector<int>{3, 4}));
  // Closing the receiver stops new sends but keeps what was already queued, so the first vector
  // can still be read.
  EXPECT_EQ(*rx.recv(), (std::vector<int>{1, 2}));
}

TEST(Channel, ReceiverSeesClosedOnlyAfterDrainingWhenEverySenderIsGone) {
  auto [tx, rx] = channel<int>(4);
  auto clone = tx;
  ASSERT_TRUE(tx.send(7));
  { auto gone = std::move(tx); }
  // The channel stays open while one sender is left: dropping tx does not stop the clone from
  // sending.
  ASSERT_TRUE(clone.send(8));
  { auto gone = std::move(clone); }
  EXPECT_EQ(*rx.recv(), 7);
  EXPECT_EQ(*rx.recv(), 8);
  auto end = rx.recv();
  ASSERT_FALSE(end);
  EXPECT_EQ(end.error(), RecvError::Closed);
}

TEST(Channel, BlockedReceiverWakesOnCloseCancelAndDeadline) {
  {
    auto [tx, rx] = channel<int>(1);
    // The lambda is mutable so that it can move the captured sender into a local, whose
    // destruction closes the channel.
    std::thread closer([tx = std::move(tx)]() mutable { auto gone = std::move(tx); });
    EXPECT_EQ(rx.recv().error(), RecvError::Closed);
    closer.join();
  }
  {
    auto [tx, rx] = channel<int>(1);
    CancellationToken token;
    std::thread canceller([token] { token.cancel(); });
    EXPECT_EQ(rx.recv(token).error(), RecvError::Cancelled);
    canceller.join();
  }
  {
    auto [tx, rx] = channel<int>(1);
    // tx stays alive in this scope, so the wait can end only through the deadline and not as
    // Closed.
    EXPECT_EQ(rx.recv_until(std::chrono::steady_clock::now() + 10ms).error(), RecvError::Timeout);
  }
  {
    auto [tx, rx] = channel<int>(1);
    CancellationToken token;
    token.cancel();
    // A value is ready as well, which shows that the token is looked at before the queue.
    ASSERT_TRUE(tx.send(1));
    EXPECT_EQ(rx.recv(token).error(), RecvError::Cancelled) << "a token cancelled before the wait wins";
  }
}

TEST(Channel, BlockedSenderWakesWhenRoomAppearsOrReceiverGoesOrTokenFires) {
  {
    auto [tx, rx] = channel<int>(1);
    ASSERT_TRUE(tx.send(1));
    // Capacity is 1 and the value 1 fills it, so send(2) can finish only after the first recv has
    // made room.
    std::thread sender([tx] { EXPECT_TRUE(tx.send(2)); });
    EXPECT_EQ(*rx.recv(), 1);
    EXPECT_EQ(*rx.recv(), 2);
    sender.join();
  }
  {
    auto [tx, rx] = channel<int>(1);
    ASSERT_TRUE(tx.send(1));
    // The queued 1 is not read, so the sender finds no room and must learn that the receiver is
    // gone.
    std::thread sender([tx] { EXPECT_EQ(tx.send(2).error(), SendError::Closed); });
    { auto gone = std::move(rx); }
    sender.join();
    EXPECT_TRUE(tx.is_closed());
  }
  {
    auto [tx, rx] = channel<int>(1);
    ASSERT_TRUE(tx.send(1));
    CancellationToken token;
    std::thread sender([tx, token] { EXPECT_EQ(tx.send(2, token).error(), SendError::Cancelled); });
    token.cancel();
    sender.join();
    // Only the first value is queued: the cancelled send left nothing behind.
    EXPECT_EQ(rx.size(), 1u);
  }
}

TEST(Channel, ManyProducersDeliverEveryValueExactlyOnce) {
  constexpr int kProducers = 8;
  constexpr int kEach = 2000;
  // The 16 slots are far fewer than the 16000 values, so producers have to wait for the receiver
  // many times over.
  auto [tx, rx] = channel<int>(16);
  std::vector<std::thread> producers;
  for (int p = 0; p < kProducers; ++p) {
    producers.emplace_back([tx, p] {
      for (int i = 0; i < kEach; ++i) ASSERT_TRUE(tx.send(p * kEach + i));
    });
  }
  { auto gone = std::move(tx); }
  // The original sender is gone by now, so the loop below ends once the producers' own copies are
  // gone too. Draining has to come before the joins, or producers blocked on a full queue would
  // not end.
  std::vector<int> seen;
  while (auto v = rx.recv()) seen.push_back(*v);
  for (auto& t : producers) t.join();
  ASSERT_EQ(seen.size(), static_cast<size_t>(kProducers * kEach));
  std::sort(seen.begin(), seen.end());
  // Producer p sends p * 2000 to p * 2000 + 1999, so the sorted values must be 0 to 15999; a lost
  // or doubled value shifts an index.
  for (int i = 0; i < kProducers * kEach; ++i) ASSERT_EQ(seen[i], i);
}

TEST(Channel, UnboundedChannelNeverReportsFull) {
  auto [tx, rx] = unbounded_channel<int>();
  for (int i = 0; i < 10000; ++i) ASSERT_TRUE(tx.try_send(i));
  EXPECT_EQ(rx.size(), 10000u);
}

TEST(Oneshot, DeliversOneValueOrClosesWhenTheSenderIsDropped) {
  {
    auto [tx, rx] = oneshot<std::string>();
    std::thread replier([tx = std::move(tx)]() mutable { EXPECT_TRUE(tx.send("done")); });
    EXPECT_EQ(*rx.recv(), "done");
    replier.join();
  }
  {
    auto [tx, rx] = oneshot<int>();
    std::thread dropper([tx = std::move(tx)]() mutable { auto gone = std::move(tx); });
    EXPECT_EQ(rx.recv().error(), RecvError::Closed);
    dropper.join();
  }
  {
    auto [tx, rx] = oneshot<int>();
    { auto gone = std::move(rx); }
    // With the receiver gone, send reports failure instead of keeping the value.
    EXPECT_FALSE(tx.send(1)) << "nobody is waiting for the reply";
  }
  {
    auto [tx, rx] = oneshot<int>();
    CancellationToken token;
    token.cancel();
    EXPECT_EQ(rx.recv(token).error(), RecvError::Cancelled);
    // A null token leaves the deadline as the only limit. The cancelled wait before it did not use
    // up the receiver.
    EXPECT_EQ(rx.recv(nullptr, std::chrono::steady_clock::now() + 5ms).error(), RecvError::Timeout);
  }
}

// A continuation runs once, on the side that answers, whichever comes first.
TEST(Oneshot, ContinuationRunsOnTheAnsweringSideOrAtOnce) {
  std::vector<std::string> seen;
  auto record = [&seen](Result<std::string, RecvError> answer) { seen.push_back(answer ? *answer : "closed"); };
  {
    auto [tx, rx] = oneshot<std::string>();
    std::thread::id ran_on;
    std::move(rx).then([&](Result<std::string, RecvError> answer) {
      ran_on = std::this_thread::get_id();
      record(std::move(answer));
    });
    EXPECT_TRUE(seen.empty()) << "nothing has answered yet";
    std::thread replier([tx = std::move(tx)]() mutable { EXPECT_TRUE(tx.send("later")); });
    // The id is taken before join, because a joined thread no longer has one.
    const auto replier_id = replier.get_id();
    replier.join();
    // The join makes ran_on readable here without a race, and the match proves that send itself
    // ran the continuation.
    EXPECT_EQ(ran_on, replier_id);
  }
  {
    auto [tx, rx] = oneshot<std::string>();
    tx.send("already");
    std::move(rx).then(record);
  }
  {
    auto [tx, rx] = oneshot<std::string>();
    std::move(rx).then(record);
    { auto gone = std::move(tx); }
  }
  {
    auto [tx, rx] = oneshot<std::string>();
    { auto gone = std::move(tx); }
    std::move(rx).then(record);
  }
  // The four blocks run one after another, so the order is fixed: answered later, answered before
  // then, sender dropped after then, sender dropped before then.
  EXPECT_EQ(seen, (std::vector<std::string>{"later", "already", "closed", "closed"}));
}

}  // namespace
}  // namespace parlune::rt
