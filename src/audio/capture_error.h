// Why a capture stream could not be opened or kept running, with the fixed
// English texts the user and the logs see.
#pragma once

#include <string>

namespace parlune::audio {

enum class CaptureErrorKind {
  NoHost,             // "no audio host available"
  NoDevices,          // "no {input|output} devices found"
  DeviceNotFound,     // the requested name
  UnsupportedFormat,  // the sample format's short name
  BuildStream,        // the platform's text
  PlayStream,         // the platform's text
  DeviceSelection,    // the platform's text
  StreamFailed,       // why
};

// How a failed device enumeration's text begins.
inline const std::string kBackendErrorPrefix = "A backend-specific error has occurred: ";

struct CaptureError {
  CaptureErrorKind kind;
  std::string detail;  // what the text puts in place of its braces
};

std::string capture_error_text(const CaptureError& error);

}  // namespace parlune::audio
