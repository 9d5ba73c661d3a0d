// The error of screen capture and encoding: four kinds, each shown by a fixed text.
#pragma once

#include <string>

#include "lib/app_error.h"

namespace parlune::vision {

struct ScreenCaptureError {
  enum class Kind { NoDisplays, Capture, Resize, Encode };
  Kind kind = Kind::Capture;
  std::string text;  // the inner error's text; empty for NoDisplays

  bool operator==(const ScreenCaptureError&) const = default;
};

// "No displays or monitors detected", "Failed to capture screen: …",
// "Image resize error: …", "Image encode error: …".
std::string display(const ScreenCaptureError& error);

inline ScreenCaptureError capture_failure(std::string text) {
  return {ScreenCaptureError::Kind::Capture, std::move(text)};
}

// CaptureFailed / "error.CaptureFailed", the text as details.
lib::AppError capture_app_error(const ScreenCaptureError& error);

}  // namespace parlune::vision
