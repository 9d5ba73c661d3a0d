#include "lib/dispatcher.h"

#include <exception>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "lib/error_conversions.h"
#include "rt/task_pool.h"

namespace parlune::lib {
namespace {

// A fault escaping a handler must not leave the page waiting: it is answered as
// an internal error and logged without its text (it may carry user data).
void run_and_answer(const BoundCommand& handler, AppHandle& app, platform::CommandCall& call) {
  const CommandContext context{call.name, call.arguments, call.window, app, call.channels.get()};
  try {
    call.responder.send(handler(context));
  } catch (...) {
    spdlog::error("Command {} ended with an unexpected fault", call.name);
    call.responder.send(failure_answer(internal_error()));
  }
}

}  // namespace

bool invoke_dispatcher(const CommandRegistry& commands, AppHandle& app, platform::CommandCall&& call) {
  const CommandRow* row = find_command(call.name);
  if (row == nullptr) return false;
  auto handler = commands.handler(*row);
  if (!handler) return false;

  if (row->sort == CommandSort::AtOnce) {
    run_and_answer(*handler, app, call);
    return true;
  }
  auto task = std::make_shared<platform::CommandCall>(std::move(call));
  rt::spawn(
      [handler = std::move(handler), app = app.shared_from_this(), task] { run_and_answer(*handler, *app, *task); });
  return true;
}

}  // namespace parlune::lib
