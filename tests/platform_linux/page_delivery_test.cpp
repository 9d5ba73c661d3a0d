#include "platform/linux/page_delivery.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "json/writer.h"

namespace parlune::platform::linux_desktop {
namespace {

// The bridge script reads these with JSON.parse: each must be one valid JSON
// text, carry the payload as written (key order included), and escape names.
TEST(PageDelivery, EnvelopesCarryThePayloadTextAsWritten) {
  nlohmann::ordered_json payload;
  payload["zeta"] = 1;
  payload["alpha"] = "\"quoted\"\n";
  const auto written = json::write(payload);

  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {event_delivery("assistant-config", written, std::nullopt),
       R"({"kind":"event","event":"assistant-config","payload":{"zeta":1,"alpha":"\"quoted\"\n"},"target":null})"},
      {event_delivery("window:\"drag\"", "null", "overlay"),
       R"({"kind":"event","event":"window:\"drag\"","payload":null,"target":"overlay"})"},
      {channel_delivery("c\\1", 7, written),
       R"({"kind":"channel","id":"c\\1","index":7,"message":{"zeta":1,"alpha":"\"quoted\"\n"}})"},
      {channel_end_delivery("c1", 8), R"({"kind":"channel","id":"c1","index":8,"end":true})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, c.expected);
    EXPECT_FALSE(nlohmann::json::parse(c.text, nullptr, false).is_discarded()) << c.text;
  }
}

}  // namespace
}  // namespace parlune::platform::linux_desktop
