// The capture-protection check: the overlay paints a marker, every monitor
// is captured as an ordinary screen grabber would, and the verdict says
// whether the marker was seen. On X11 no window can be kept out of capture,
// so there the test fails, loudly and truthfully.
#pragma once

#include <chrono>
#include <cstdint>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "os/stealth_test_result_record.h"
#include "platform/screen_capture.h"

namespace parlune::os {

inline constexpr std::uint32_t kMarkerSide = 16;

inline constexpr const char* kProtectionWorks =
    "Stealth protection active for this Windows capture test. Verify other capture tools separately.";
inline constexpr const char* kMarkerSeen =
    "Stealth self-test failed loudly! The overlay window was detected in standard screen capture. "
    "WDA_EXCLUDEFROMCAPTURE protection is inactive or disabled.";
inline constexpr const char* kPictureUnusable =
    "Inconclusive: an empty or uniform capture cannot verify screen protection.";
inline constexpr const char* kNoUsableMonitor =
    "Inconclusive: no usable desktop capture was available. Unlock the desktop and retry.";
// What the test saw on a desktop that cannot keep a window out of capture
// (the pages show their English).
inline constexpr const char* kSeenWithoutProtection =
    "Pola uji terlihat dalam tangkapan layar desktop ini. Desktop ini tidak dapat menyembunyikan jendela "
    "dari tangkapan layar: berbagi layar dan rekaman menampilkan overlay.";
inline constexpr const char* kUnseenWithoutProtection =
    "Pola uji tidak terlihat dalam tangkapan ini, tetapi desktop ini tidak dapat "
    "menyembunyikan jendela dari tangkapan layar: berbagi layar dan rekaman dapat menampilkan overlay.";
inline constexpr const char* kNoConfirmation =
    "The overlay did not confirm that the marker was painted. Keep it open and retry.";

// Red >= 250, green 14-22, blue 138-146, alpha >= 200.
bool is_marker_pixel(const std::uint8_t* rgba);

// Whether a solid 16 x 16 block of marker pixels lies anywhere in the picture.
bool find_marker_block(const platform::RgbaImage& image);

StealthTestResult stealth_verdict(const platform::RgbaImage& image);

// Every monitor in order; the first picture showing the marker decides.
Result<StealthTestResult, lib::AppError> stealth_capture_check(platform::ScreenCapture& screen);

// The waits; tests shorten them.
struct StealthTimings {
  std::chrono::milliseconds confirmation{2000};  // for the overlay's stealth_pattern_ready
  std::chrono::milliseconds settle{150};         // before the capture, so the marker is on screen
};

// Holds the one permit throughout; puts the overlay's docked and hidden state back.
Result<StealthTestResult, lib::AppError> stealth_self_test(lib::AppHandle& app, app_session::AppSessionState& state,
                                                           const StealthTimings& timings = {});

// From the overlay only: wakes every self-test waiting for the marker.
Result<void, lib::AppError> stealth_pattern_ready(const std::string& caller, app_session::AppSessionState& state);

}  // namespace parlune::os
