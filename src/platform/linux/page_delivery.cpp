/*
 * Joins ready JSON payloads and quoted names into the messages for a page's bridge script.
 */
#include "platform/linux/page_delivery.h"

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace parlune::platform::linux_desktop {
namespace {

// Writes the text as a JSON string, escaping quotes and control characters.
std::string quoted(std::string_view text) { return json::write(nlohmann::json(std::string(text))); }

// Leaves the object open, so the caller must add its last field and the closing brace.
std::string channel_head(std::string_view id, std::uint64_t index) {
  return R"({"kind":"channel","id":)" + quoted(id) + R"(,"index":)" + std::to_string(index);
}

}  // namespace

std::string event_delivery(std::string_view event, std::string_view payload_json,
                           std::optional<std::string_view> target) {
  std::string text = R"({"kind":"event","event":)" + quoted(event) + R"(,"payload":)";
  // Inserted as it stands, so it must be complete JSON: event "tick" with payload {"n":1} and no
  // target gives {"kind":"event","event":"tick","payload":{"n":1},"target":null}.
  text += payload_json;
  text += R"(,"target":)";
  text += target ? quoted(*target) : "null";
  text += '}';
  return text;
}

std::string channel_delivery(std::string_view id, std::uint64_t index, std::string_view message_json) {
  std::string text = channel_head(id, index) + R"(,"message":)";
  text += message_json;
  text += '}';
  return text;
}

std::string channel_end_delivery(std::string_view id, std::uint64_t index) {
  return channel_head(id, index) + R"(,"end":true})";
}

}  // namespace parlune::platform::linux_desktop
