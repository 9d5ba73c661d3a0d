/*
 * Keeps the address log and the scripted failure text under one mutex; the text stays set after
 * use, so it answers later calls too, until fail_with replaces it.
 */
#include "platform/memory/recording_launcher.h"

#include <utility>

namespace parlune::platform {

Result<void, std::string> RecordingLauncher::open_uri(std::string_view uri) {
  std::lock_guard lock(mutex_);
  opened_.emplace_back(uri);
  if (failure_) return unexpected(*failure_);
  return {};
}

void RecordingLauncher::fail_with(std::optional<std::string> message) {
  std::lock_guard lock(mutex_);
  failure_ = std::move(message);
}

std::vector<std::string> RecordingLauncher::opened() const {
  std::lock_guard lock(mutex_);
  return opened_;
}

}  // namespace parlune::platform
