// One running instance per user: a later start hands its arguments to the first
// and ends.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"

namespace parlune::platform {

struct SecondLaunch {
  std::vector<std::string> arguments;
  std::filesystem::path working_folder;
};

enum class InstanceRole {
  First,   // this process runs the program; later starts reach the handler
  Second,  // the running instance has been told; this process ends
};

class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // The handler runs on the UI thread of the first instance.
  virtual Result<InstanceRole, std::string> claim(std::function<void(SecondLaunch)> on_second_launch) = 0;
};

}  // namespace parlune::platform
