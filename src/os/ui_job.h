// Work handed to the UI thread by a task that waits for its answer; an answer
// that never comes (the job was dropped unrun) is the failure "channel closed".
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "base/result.h"
#include "rt/oneshot.h"
#include "rt/ui_dispatch.h"

namespace parlune::os {

// F returns Result<T, std::string>; so does the job.
template <class F>
auto run_ui_job(rt::UiDispatch& ui, F job) -> std::invoke_result_t<F&> {
  using R = std::invoke_result_t<F&>;
  if (ui.is_ui_thread()) return job();
  auto [sender, receiver] = rt::oneshot<R>();
  // Only the job holds the sender, so a job dropped unrun closes the answer.
  auto shared_sender = std::make_shared<rt::OneshotSender<R>>(std::move(sender));
  const bool posted = ui.post(
      [shared_sender = std::move(shared_sender), job = std::move(job)]() mutable { shared_sender->send(job()); });
  if (!posted) return unexpected(std::string("channel closed"));
  auto answer = receiver.recv();
  if (!answer) return unexpected(std::string("channel closed"));
  return std::move(*answer);
}

}  // namespace parlune::os
