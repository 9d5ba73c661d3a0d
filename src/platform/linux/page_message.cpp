/*
 * Checks a posted message and turns it into a command with parsed arguments. A fault in the
 * envelope gives one common rejection, so the page does not learn which field was wrong; bad
 * arguments give their own error text.
 */
#include "platform/linux/page_message.h"

#include <openssl/crypto.h>

#include "platform/command_arguments.h"

namespace parlune::platform::linux_desktop {
namespace {

// The pointer refers into `message` and is valid only while that lives.
const std::string* text_field(const nlohmann::json& message, const char* key) {
  const auto found = message.find(key);
  return found != message.end() && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

// Sizes are compared first because CRYPTO_memcmp reads the same length from both; its time does
// not depend on where the bytes differ.
bool same_secret(const std::string& given, std::string_view expected) {
  return given.size() == expected.size() && CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

}  // namespace

Result<PageInvoke, std::string> read_page_invoke(std::string_view text, std::string_view secret) {
  const auto message = parse_page_json(text);
  if (!message || !message->is_object()) return unexpected(std::string(kForeignCallRejection));
  const auto* given_secret = text_field(*message, "secret");
  const auto* kind = text_field(*message, "kind");
  const auto* command = text_field(*message, "command");
  const auto* args = text_field(*message, "args");
  if (given_secret == nullptr || !same_secret(*given_secret, secret) || kind == nullptr || *kind != "invoke" ||
      command == nullptr || args == nullptr) {
    return unexpected(std::string(kForeignCallRejection));
  }
  // Parsed only once the secret has matched.
  auto arguments = parse_command_arguments(*command, *args);
  if (!arguments) return unexpected(std::move(arguments.error()));
  return PageInvoke{*command, std::move(*arguments)};
}

}  // namespace parlune::platform::linux_desktop
