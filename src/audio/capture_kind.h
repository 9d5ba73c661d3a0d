// Which of the two sound sources a stream, segment or transcript comes from.
#pragma once

#include <cstdint>
#include <string_view>

namespace parlune::audio {

enum class CaptureKind : std::uint8_t {
  Loopback = 0,  // the system audio: the other party
  Mic = 1,       // the user's microphone
};

constexpr std::string_view capture_kind_name(CaptureKind kind) {
  return kind == CaptureKind::Loopback ? "Loopback" : "Mic";
}

}  // namespace parlune::audio
