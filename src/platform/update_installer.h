// The system's start of a verified setup program: hands the file over and
// returns once the system has accepted or refused it. It blocks, so it runs on
// the pool for blocking work.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

class UpdateInstaller {
 public:
  virtual ~UpdateInstaller() = default;
  // `install_mode` is the configuration's ("passive"). The refusal's text otherwise.
  virtual Result<void, std::string> start(const std::filesystem::path& file, std::string_view install_mode) = 0;
};

}  // namespace parlune::platform
