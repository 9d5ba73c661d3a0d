/*
 * Turns a capture error into one line of English by picking a fixed phrase for its kind and
 * putting `detail` into it, so NoDevices with detail "input" reads "no input devices found".
 */
#include "audio/capture_error.h"

namespace parlune::audio {

std::string capture_error_text(const CaptureError& error) {
  switch (error.kind) {
    case CaptureErrorKind::NoHost: return "no audio host available";
    case CaptureErrorKind::NoDevices: return "no " + error.detail + " devices found";
    case CaptureErrorKind::DeviceNotFound: return "device not found: " + error.detail;
    case CaptureErrorKind::UnsupportedFormat: return "unsupported sample format: " + error.detail;
    case CaptureErrorKind::BuildStream: return "failed to build stream: " + error.detail;
    case CaptureErrorKind::PlayStream: return "failed to play stream: " + error.detail;
    case CaptureErrorKind::DeviceSelection: return "device selection failed: " + error.detail;
    case CaptureErrorKind::StreamFailed: return "stream error: " + error.detail;
  }
  // Reached only by a value outside the enumerators; each named kind returns above.
  return error.detail;
}

}  // namespace parlune::audio
