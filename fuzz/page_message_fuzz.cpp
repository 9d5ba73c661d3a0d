// Arbitrary bytes as a page's bridge message, and as a command's arguments
// followed by the typed decode of each argument. Nothing may throw; a call is
// taken only with the right secret, and its arguments are always an object.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/command_arguments.h"
#include "platform/linux/page_message.h"
#include "preferences/app_preferences_record.h"
#include "presets/session_preset_record.h"
#include "records/codec.h"

namespace {

using namespace parlune;

constexpr std::string_view kSecret = "0123456789abcdef0123456789abcdef";

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

// As a command handler's parameters take them: each key through the codec.
void decode_each(const nlohmann::json& arguments) {
  for (const auto& [key, value] : arguments.items()) {
    (void)records::from_value<std::string>(value);
    (void)records::from_value<bool>(value);
    (void)records::from_value<std::int64_t>(value);
    (void)records::from_value<preferences::AppPreferences>(value);
    (void)records::from_value<presets::SessionPreset>(value);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto call = platform::linux_desktop::read_page_invoke(text, kSecret);
  if (call) {
    if (text.find(kSecret) == std::string_view::npos) fault("a call taken without the secret");
    if (!call->arguments.is_object()) fault("arguments that are not an object");
    decode_each(call->arguments);
  } else if (call.error().empty()) {
    fault("a rejection without a text");
  }

  const auto arguments = platform::parse_command_arguments("fuzz", text);
  if (arguments) {
    if (!arguments->is_object()) fault("arguments that are not an object");
    decode_each(*arguments);
  }
  return 0;
}
