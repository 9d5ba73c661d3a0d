// Arbitrary bytes from a peer on the instance socket, and arbitrary bytes as
// the working folder of a later start. Nothing may throw, and what is written
// always reads back to a folder name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "platform/linux/instance_message.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace parlune::platform::linux_desktop;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  (void)read_second_launch(bytes);

  if (bytes.find('\0') != std::string::npos) return 0;  // no folder name holds one
  const auto sent = read_second_launch(second_launch_message(bytes));
  if (bytes.empty() != sent.working_folder.empty()) fault("the folder was lost on the way");
  if (!parlune::base::is_valid_utf8(sent.working_folder.string())) fault("a folder that is not UTF-8 after the trip");
  return 0;
}
