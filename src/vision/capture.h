// A picture of one monitor, in memory only: the monitor given, else the one
// under the cursor, else the primary one, else the first; and the whole way
// from the screen to the encoded data URL a screen solve sends.
#pragma once

#include <cstdint>
#include <optional>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/screen_capture.h"
#include "vision/encode.h"
#include "vision/screen_capture_error.h"

namespace parlune::vision {

Result<platform::RgbaImage, ScreenCaptureError> capture_monitor_image(platform::ScreenCapture& screen,
                                                                      std::optional<std::uint32_t> monitor);

// The blocking body of a screen solve's picture: captured, then encoded within
// the managed service's limit when `service_limits`, else the standard way.
// Every failure is CaptureFailed / "error.CaptureFailed" with the error's text.
Result<EncodedScreenshot, lib::AppError> capture_screen_blocking(platform::ScreenCapture& screen,
                                                                 std::optional<std::uint32_t> monitor,
                                                                 bool service_limits);

}  // namespace parlune::vision
