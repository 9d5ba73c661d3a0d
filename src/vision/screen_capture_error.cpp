/*
 * Words a capture error by its kind; the application error built from it is CaptureFailed for
 * every kind, so only that wording tells them apart.
 */
#include "vision/screen_capture_error.h"

namespace parlune::vision {

std::string display(const ScreenCaptureError& error) {
  switch (error.kind) {
    case ScreenCaptureError::Kind::NoDisplays: return "No displays or monitors detected";
    case ScreenCaptureError::Kind::Capture: return "Failed to capture screen: " + error.text;
    case ScreenCaptureError::Kind::Resize: return "Image resize error: " + error.text;
    case ScreenCaptureError::Kind::Encode: return "Image encode error: " + error.text;
  }
  // Reached only if kind holds a value outside the four enumerators.
  return error.text;
}

lib::AppError capture_app_error(const ScreenCaptureError& error) {
  return lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed", display(error));
}

}  // namespace parlune::vision
