// The texts the core hands to a page's bridge script: an event for the
// listeners of its name, and a channel's next message or its end. Each is
// composed once as text from payloads already written, so an event reaching
// every window is written a single time and keeps its payload's key order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlune::platform::linux_desktop {

// {"kind":"event","event":…,"payload":…,"target":… or null}
std::string event_delivery(std::string_view event, std::string_view payload_json,
                           std::optional<std::string_view> target);
// {"kind":"channel","id":…,"index":…,"message":…}
std::string channel_delivery(std::string_view id, std::uint64_t index, std::string_view message_json);
// {"kind":"channel","id":…,"index":…,"end":true}
std::string channel_end_delivery(std::string_view id, std::uint64_t index);

}  // namespace parlune::platform::linux_desktop
