// An installer that starts nothing: it records each start's file and install
// mode, and can be told to refuse.
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/update_installer.h"

namespace parlune::platform {

class RecordingUpdateInstaller final : public UpdateInstaller {
 public:
  struct Start {
    std::filesystem::path file;
    std::string install_mode;
  };

  Result<void, std::string> start(const std::filesystem::path& file, std::string_view install_mode) override;

  // From now on every start is refused with the text (recorded all the same);
  // nothing: accepted again.
  void fail_with(std::optional<std::string> message);
  std::vector<Start> starts() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Start> starts_;
  std::optional<std::string> failure_;
};

}  // namespace parlune::platform
