// A launcher that opens nothing: it records every address it is given, and can
// be told to fail.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/launcher.h"

namespace parlune::platform {

class RecordingLauncher final : public Launcher {
 public:
  Result<void, std::string> open_uri(std::string_view uri) override;

  // From now on every address is refused with the text (recorded all the same);
  // nothing: opened again.
  void fail_with(std::optional<std::string> message);
  std::vector<std::string> opened() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> opened_;
  std::optional<std::string> failure_;
};

}  // namespace parlune::platform
