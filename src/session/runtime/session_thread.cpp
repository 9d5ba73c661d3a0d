#include "session/runtime/session_thread.h"

#include <pthread.h>

#include <exception>
#include <system_error>
#include <thread>
#include <utility>

#include <spdlog/spdlog.h>

#include "lib/error_conversions.h"
#include "session/events/session_alerts.h"

namespace parlune::session {

Result<void, std::string> spawn_session_thread(std::string name, rt::CancellationToken stop,
                                               std::shared_ptr<lib::AppHandle> app, std::function<void()> body) {
  try {
    std::thread([name = std::move(name), stop = std::move(stop), app = std::move(app), body = std::move(body)] {
      pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
      try {
        body();
      } catch (const std::exception& fault) {
        spdlog::error("Session task {} failed: {}", name, fault.what());
        report_session_error(lib::internal_error(), stop, app.get());
      } catch (...) {
        spdlog::error("Session task {} failed", name);
        report_session_error(lib::internal_error(), stop, app.get());
      }
    }).detach();
    return {};
  } catch (const std::system_error& error) {
    return unexpected(std::string(error.what()));
  }
}

}  // namespace parlune::session
