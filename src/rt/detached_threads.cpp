#include "rt/detached_threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace parlune::rt {
namespace {

struct Running {
  std::mutex mutex;
  std::condition_variable ended;
  std::size_t count = 0;
};

// Never destroyed: a thread may end after the program's statics have gone.
Running& running() {
  static auto* state = new Running;
  return *state;
}

}  // namespace

Result<void, std::string> spawn_detached(std::function<void()> fn) {
  auto& state = running();
  {
    std::lock_guard lock(state.mutex);
    ++state.count;
  }
  try {
    std::thread([fn = std::move(fn), &state]() mutable {
      fn();
      fn = nullptr;  // what it holds goes before the thread counts as ended
      std::lock_guard lock(state.mutex);
      --state.count;
      state.ended.notify_all();
    }).detach();
    return {};
  } catch (const std::system_error& error) {
    std::lock_guard lock(state.mutex);
    --state.count;
    return unexpected(std::string(error.what()));
  }
}

bool join_detached_threads(std::chrono::milliseconds limit) {
  auto& state = running();
  std::unique_lock lock(state.mutex);
  return state.ended.wait_for(lock, limit, [&] { return state.count == 0; });
}

}  // namespace parlune::rt
