/*
 * Logs each start, then answers from the failure text, which stays in force until fail_with
 * changes it; one mutex guards both.
 */
#include "platform/memory/recording_update_installer.h"

#include <utility>

namespace parlune::platform {

Result<void, std::string> RecordingUpdateInstaller::start(const std::filesystem::path& file,
                                                          std::string_view install_mode) {
  std::lock_guard lock(mutex_);
  // The mode becomes an owned string, since the caller's view may not outlive the call.
  starts_.push_back(Start{file, std::string(install_mode)});
  if (failure_) return unexpected(*failure_);
  return {};
}

void RecordingUpdateInstaller::fail_with(std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(message);
}

std::vector<RecordingUpdateInstaller::Start> RecordingUpdateInstaller::starts() const {
  std::lock_guard lock(mutex_);
  return starts_;
}

}  // namespace parlune::platform
