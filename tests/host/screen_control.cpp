/*
 * Turns a JSON description of monitors and a cursor into the script that the in-memory screen
 * plays, and reports which monitors were captured. A body passes through in one direction: the
 * whole text is parsed, each monitor entry is checked and its picture decoded, then the cursor and
 * the general failure are read. The first problem ends the work with a reason as text, so a caller
 * gets a whole script or none. No state is kept between calls.
 */
#include "screen_control.h"

#include <openssl/evp.h>

#include <limits>
#include <set>

#include "support/screen_images.h"

namespace parlune::host {
namespace {

// With both sides at this limit a picture takes 16384 x 16384 x 4 = 1,073,741,824 bytes. The error
// text in monitor_of spells the number out, so the two must change together.
constexpr std::uint32_t kMaxSide = 16384;

// The decoder writes three bytes for each four characters and counts padding as zero bytes, so the
// padding has to be cut off afterwards. "AAAAAA==" has 8 characters, decodes to 6 bytes, and loses
// 2 for its two signs, which leaves 4.
std::optional<std::string> base64_decode(const std::string& text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::string out(text.size() / 4 * 3, '\0');
  const int length =
      EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(text.data()),
                      static_cast<int>(text.size()));
  if (length < 0) return std::nullopt;
  std::size_t padding = 0;
  for (auto it = text.rbegin(); it != text.rend() && *it == '=' && padding < 2; ++it) ++padding;
  out.resize(static_cast<std::size_t>(length) - padding);
  return out;
}

// A number written as 1.0 or "1" is not an integer here and gives nullopt. The range is checked on
// 64 bits before the cast, so 16385 for a width is refused instead of being narrowed.
template <class T>
std::optional<T> integer(const nlohmann::json& value, std::int64_t low, std::int64_t high) {
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < low || number > high) return std::nullopt;
  return static_cast<T>(number);
}

Result<platform::memory::ScriptedMonitor, std::string> monitor_of(const nlohmann::json& entry) {
  if (!entry.is_object()) return unexpected(std::string("a monitor is not an object"));
  platform::memory::ScriptedMonitor scripted;
  auto& m = scripted.monitor;
  // A missing id, width or height is read as null, which fails the integer check and so makes the
  // field required. A missing x or y is read as 0.
  auto id = integer<std::uint32_t>(entry.value("id", nlohmann::json()), 0, std::numeric_limits<std::uint32_t>::max());
  auto x = integer<std::int32_t>(entry.value("x", nlohmann::json(0)), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
  auto y = integer<std::int32_t>(entry.value("y", nlohmann::json(0)), std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max());
  auto width = integer<std::uint32_t>(entry.value("width", nlohmann::json()), 1, kMaxSide);
  auto height = integer<std::uint32_t>(entry.value("height", nlohmann::json()), 1, kMaxSide);
  if (!id || !x || !y) return unexpected(std::string("a monitor needs a whole id, x and y"));
  if (!width || !height) return unexpected(std::string("width and height must be whole numbers from 1 to 16384"));
  m = {*id,
       entry.value("name", std::string("Monitor ") + std::to_string(*id)),
       *x,
       *y,
       *width,
       *height,
       entry.value("primary", false)};
  // The first of fail, png and rgba that is present decides, and the others are then not looked
  // at. An entry with none of them is still accepted, with neither a failure nor a frame set.
  if (entry.contains("fail")) {
    if (!entry["fail"].is_string()) return unexpected(std::string("fail must be a text"));
    scripted.failure = entry["fail"].get<std::string>();
  } else if (entry.contains("png")) {
    auto bytes = entry["png"].is_string() ? base64_decode(entry["png"].get<std::string>()) : std::nullopt;
    auto image = bytes ? test::decode_png(*bytes) : std::nullopt;
    if (!image) return unexpected(std::string("png is not a Base64 PNG"));
    // The entry states the size and the PNG carries its own, so both are compared to keep the
    // frame as large as its monitor.
    if (image->width != m.width || image->height != m.height) {
      return unexpected(std::string("the PNG's size is not the monitor's"));
    }
    scripted.frame = std::move(*image);
  } else if (entry.contains("rgba")) {
    auto bytes = entry["rgba"].is_string() ? base64_decode(entry["rgba"].get<std::string>()) : std::nullopt;
    // Raw pixels carry no size, so the byte count is the only check. A 1 x 1 monitor needs 4
    // bytes: "AAAA" decodes to 3 and is refused.
    if (!bytes || bytes->size() != std::size_t{m.width} * m.height * 4) {
      return unexpected(std::string("rgba must be Base64 of width x height x 4 bytes"));
    }
    scripted.frame = platform::RgbaImage{m.width, m.height, platform::RgbaImage::Pixels(bytes->begin(), bytes->end())};
  }
  return scripted;
}

}  // namespace

Result<platform::memory::ScreenScript, std::string> parse_screen_script(const std::string& body) {
  // With exceptions turned off, malformed text gives a discarded value. That is not an object, so
  // it ends in the same error as a body of the wrong shape.
  const auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object() || !json.contains("monitors") || !json["monitors"].is_array()) {
    return unexpected(std::string("expected {\"monitors\": [...], \"cursor\": {x, y} | null}"));
  }
  platform::memory::ScreenScript script;
  std::set<std::uint32_t> ids;
  for (const auto& entry : json["monitors"]) {
    auto scripted = monitor_of(entry);
    if (!scripted) return unexpected(std::move(scripted.error()));
    // The id is taken before the entry is moved into the script. Captures are reported by id
    // alone, so two monitors sharing one could not be told apart.
    if (!ids.insert(scripted->monitor.id).second) return unexpected(std::string("monitor ids must be unique"));
    script.monitors.push_back(std::move(*scripted));
  }
  // A missing cursor counts as null and leaves the script's cursor unset, while a cursor object
  // must have both x and y.
  const auto cursor = json.value("cursor", nlohmann::json());
  if (cursor.is_object()) {
    auto x = integer<std::int32_t>(cursor.value("x", nlohmann::json()), std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
    auto y = integer<std::int32_t>(cursor.value("y", nlohmann::json()), std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
    if (!x || !y) return unexpected(std::string("cursor needs whole x and y"));
    script.cursor = platform::Point{*x, *y};
  } else if (!cursor.is_null()) {
    return unexpected(std::string("cursor must be {x, y} or null"));
  }
  // This failure belongs to the listing of monitors, not to one monitor's capture. The entries
  // above must be valid even when it is given.
  if (json.contains("fail")) {
    if (!json["fail"].is_string()) return unexpected(std::string("fail must be a text"));
    script.enumeration_failure = json["fail"].get<std::string>();
  }
  return script;
}

nlohmann::json captured_monitors(const platform::memory::MemoryScreen& screen) {
  return nlohmann::json{{"captured", screen.captured()}};
}

}  // namespace parlune::host
