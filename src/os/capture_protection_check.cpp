/*
 * Finds out whether the overlay window shows up in screen captures, by having it paint a block of
 * a known colour and searching pictures of the monitors for it. stealth_self_test brings the
 * overlay up, asks for the marker and waits on state.pattern_ready, which stealth_pattern_ready
 * signals. stealth_capture_check then takes the pictures and stealth_verdict judges each one. A
 * pass needs at least one usable picture without the marker and no picture with it. The overlay's
 * earlier state is put back after the captures.
 */
#include "os/capture_protection_check.h"

#include <algorithm>
#include <cstdint>

#include <cstring>
#include <thread>
#include <vector>

#include "lib/error_conversions.h"
#include "lib/window_labels.h"
#include "os/overlay_dock.h"
#include "os/version.h"
#include "os/window.h"
#include "rt/task_pool.h"
#include "rt/ui_dispatch.h"
#include "session/events/session_alerts.h"
#include "vision/screen_capture_error.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parlune::os {
namespace {

lib::AppError internal() { return lib::plain_error(lib::ErrorKind::Internal, "error.internal"); }

// The width is widened first so that the product is not computed in 32 bits.
bool pixels_match_size(const platform::RgbaImage& image) {
  return image.pixels.size() == std::size_t{image.width} * image.height * 4;
}

// Gives the permit back however the test ends.
class Permit {
 public:
  // try_acquire does not wait, so a second test is refused instead of queued. held_ keeps the
  // destructor from releasing a permit this object never took, which would lift the semaphore
  // above its maximum of 1.
  explicit Permit(std::counting_semaphore<1>& semaphore) : semaphore_(semaphore), held_(semaphore.try_acquire()) {}
  ~Permit() {
    if (held_) semaphore_.release();
  }
  bool held() const { return held_; }

 private:
  std::counting_semaphore<1>& semaphore_;
  bool held_;
};

void emit_ui_action(lib::AppHandle& target, session::UiActionKind action, bool* failed = nullptr) {
  auto emitted = session::emit_copilot_event(target, session::events::UiAction{action});
  if (failed) *failed = !emitted;
}

// Steps 10 to 12: the marker requested, confirmed and captured.
Result<StealthTestResult, lib::AppError> marker_check(lib::AppHandle& app, lib::AppHandle& target,
                                                      const rt::WakeSignal::Waiter& confirmed,
                                                      const StealthTimings& timings) {
  bool failed = false;
  emit_ui_action(target, session::UiActionKind::showStealthPattern, &failed);
  if (failed) return unexpected(internal());
  // Without a confirmation nothing is captured: a picture without the marker would prove nothing
  // if the marker was never painted.
  if (!confirmed.wait_until(std::chrono::steady_clock::now() + timings.confirmation)) {
    return unexpected(lib::detailed_error(lib::ErrorKind::Inconclusive, "error.stealth_inconclusive", kNoConfirmation));
  }
  std::this_thread::sleep_for(timings.settle);
  auto screen = app.states().find<platform::ScreenCapture>();
  if (!screen) return unexpected(internal());
  // An empty `checked` means the task itself did not complete. Errors found by the check are
  // inside it and are passed on as they are.
  auto checked = rt::try_run_blocking([&] { return stealth_capture_check(*screen); });
  if (!checked) return unexpected(internal());
  return std::move(*checked);
}

// On the UI thread, behind the show posted there; a failure is ignored.
void hide_after_show(lib::AppHandle& app, platform::Window& overlay) {
  try {
    rt::run_on_ui(app.desktop().windows.ui(), [&] { (void)overlay.hide(); });
  } catch (...) {
    // the UI thread is stopping: the program and its windows are going anyway
  }
}

}  // namespace

bool is_marker_pixel(const std::uint8_t* p) {
  return p[0] >= 250 && p[1] >= 14 && p[1] <= 22 && p[2] >= 138 && p[2] <= 146 && p[3] >= 200;
}

namespace {

using Bits = std::vector<std::uint64_t>;

// Bit x of `bits` (cleared by the caller): pixel x of the row has the marker
// colour. Four pixels at a time where SSE2 is there, every byte within its
// range at once.
void marker_bits(const std::uint8_t* p, std::uint32_t width, std::uint64_t* bits) {
  std::uint32_t x = 0;
#if defined(__SSE2__)
  // The lowest byte is red, as in memory on a little-endian machine: 0xFA, 0x0E, 0x8A, 0xC8. These
  // bounds must match is_marker_pixel, which handles the pixels left over at the row's end.
  const __m128i low = _mm_set1_epi32(static_cast<int>(0xC88A0EFAu));   // 250, 14, 138, 200
  const __m128i high = _mm_set1_epi32(static_cast<int>(0xFF9216FFu));  // 255, 22, 146, 255
  const __m128i all = _mm_set1_epi32(-1);
  for (; x + 4 <= width; x += 4) {
    const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + std::size_t{x} * 4));
    // SSE2 has no unsigned byte comparison, so max(v, low) == v stands for v >= low and min(v,
    // high) == v for v <= high. Green 13 fails: max(13, 14) is 14.
    const __m128i within =
        _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(four, low), four), _mm_cmpeq_epi8(_mm_min_epu8(four, high), four));
    // A pixel counts only if all four of its bytes passed. The mask has one bit per pixel, the
    // first pixel lowest, and since x is a multiple of 4 the four bits never straddle two words: x
    // = 60 fills bits 60 to 63.
    const auto found = static_cast<std::uint64_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(within, all))));
    bits[x / 64] |= found << (x % 64);
  }
#endif
  // Takes the rest of the row: at width 1366 the vector loop stops at 1364 and this does the last
  // two pixels. Without SSE2 it does the whole row.
  for (; x < width; ++x) {
    if (is_marker_pixel(p + std::size_t{x} * 4)) bits[x / 64] |= std::uint64_t{1} << (x % 64);
  }
}

// Keeps bit x only where bits x to x + 15 are all set: four doublings of the run.
void keep_runs_of_sixteen(Bits& bits) {
  // With shifts 1, 2, 4 and 8 a set bit comes to stand for a run of 2, 4, 8 and then 16 pixels.
  for (unsigned shift = 1; shift < kMarkerSide; shift *= 2) {
    for (std::size_t i = 0; i < bits.size(); ++i) {
      // Brings in the next word's low bits so that a run may cross a word boundary. Going upwards
      // matters: bits[i + 1] must still hold its value from before this shift. Past the last word
      // zeros come in, so no run reaches beyond the row.
      const std::uint64_t next = i + 1 < bits.size() ? bits[i + 1] << (64 - shift) : 0;
      bits[i] &= (bits[i] >> shift) | next;
    }
  }
}

}  // namespace

// Per row, a bit for each x where a run of 16 marker pixels starts; a block is
// a bit set in 16 rows in a row. The colour test runs over whole rows without
// branches, the runs and the rows are word-wide ANDs.
bool find_marker_block(const platform::RgbaImage& image) {
  // The size check also keeps the row addresses below inside the pixel buffer.
  if (image.width < kMarkerSide || image.height < kMarkerSide || !pixels_match_size(image)) return false;
  // Rounded up: width 1920 gives 30 words, width 1366 gives 22.
  const std::size_t words = (std::size_t{image.width} + 63) / 64;
  std::vector<Bits> recent(kMarkerSide, Bits(words));  // the last 16 rows' run starts, as a ring
  Bits row(words);
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Row 16 overwrites the slot of row 0, and so on. The slot is cleared first because
    // marker_bits only sets bits.
    Bits& runs = recent[y % kMarkerSide];
    std::fill(runs.begin(), runs.end(), 0);
    marker_bits(&image.pixels[std::size_t{y} * image.width * 4], image.width, runs.data());
    keep_runs_of_sixteen(runs);
    if (y + 1 < kMarkerSide) continue;
    // The ring holds rows y - 15 to y, and their order does not matter to an AND. A bit x that
    // survives is a block with its top left corner at (x, y - 15).
    row = recent[0];
    for (std::uint32_t back = 1; back < kMarkerSide; ++back) {
      for (std::size_t i = 0; i < words; ++i) row[i] &= recent[back][i];
    }
    if (std::any_of(row.begin(), row.end(), [](std::uint64_t word) { return word != 0; })) return true;
  }
  return false;
}

// A blank picture contains no marker either, so it must be sorted out before the search or it
// would pass as protected.
StealthTestResult stealth_verdict(const platform::RgbaImage& image) {
  bool usable = false;
  if (image.width >= kMarkerSide && image.height >= kMarkerSide && pixels_match_size(image)) {
    const std::uint8_t* first = image.pixels.data();
    // Starts at the second pixel and stops at the first one that is not fully transparent and
    // differs from pixel 0 in any byte.
    for (std::size_t i = 4; i < image.pixels.size() && !usable; i += 4) {
      usable = image.pixels[i + 3] != 0 && std::memcmp(first, &image.pixels[i], 4) != 0;
    }
  }
  if (!usable) return {false, kPictureUnusable};
  if (find_marker_block(image)) return {false, kMarkerSeen};
  return {true, kProtectionWorks};
}

// A monitor that cannot be captured fails the whole check, even after others have passed, since
// the marker could be on it.
Result<StealthTestResult, lib::AppError> stealth_capture_check(platform::ScreenCapture& screen) {
  auto capture_failed = [](std::string text) {
    return lib::detailed_error(lib::ErrorKind::CaptureFailed, "error.CaptureFailed", std::move(text));
  };
  auto monitors = screen.monitors();
  if (!monitors) return unexpected(capture_failed(std::move(monitors.error())));
  std::optional<StealthTestResult> candidate;
  for (const auto& monitor : *monitors) {
    auto image = screen.capture(monitor);
    if (!image) return unexpected(capture_failed(std::move(image.error())));
    auto verdict = stealth_verdict(*image);
    // A failed verdict may mean the marker or merely an unusable picture; only the marker ends the
    // search. So a uniform picture followed by a usable one without the marker passes, while a
    // marker on a later monitor overrides an earlier pass.
    if (find_marker_block(*image)) return verdict;
    if (verdict.passed) candidate = std::move(verdict);
  }
  if (candidate) return *candidate;
  return StealthTestResult{false, kNoUsableMonitor};
}

Result<StealthTestResult, lib::AppError> stealth_self_test(lib::AppHandle& app, app_session::AppSessionState& state,
                                                           const StealthTimings& timings) {
  Permit permit(state.stealth_permit);
  if (!permit.held()) return unexpected(lib::plain_error(lib::ErrorKind::Busy, "error.RateLimited"));
  // WDA_EXCLUDEFROMCAPTURE exists from Windows build 19041 on.
  if (windows_version(app.desktop().os_version).build <= 19040) {
    return unexpected(lib::plain_error(lib::ErrorKind::UnsupportedOs, "error.OsUnsupported"));
  }
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return unexpected(lib::plain_error(lib::ErrorKind::WindowMissing, "error.internal"));
  auto visible = overlay->is_visible();
  if (!visible) return unexpected(lib::plain_error(lib::ErrorKind::Window, "error.internal"));
  const bool was_visible = *visible;
  // The lock lasts for this statement only, so it is not held through the docking and the waits
  // below.
  const bool was_docked = state.overlay_dock.lock()->docked;
  auto target = state.event_handle();
  if (!target) return unexpected(internal());
  // Listening starts before the marker is requested, so a confirmation that comes at once is not
  // missed.
  const auto confirmed = state.pattern_ready.listen();

  // Re-docking shows the tab, so a hidden overlay is hidden again behind it.
  const auto put_back = [&] {
    if (was_docked) (void)dock_overlay(app, state, true);
    if (!was_visible) hide_after_show(app, *overlay);
  };

  if (was_docked) {
    if (auto undocked = dock_overlay(app, state, false); !undocked) return unexpected(undocked.error());
  }
  if (!post_show_window_protected(app, overlay)) {
    put_back();
    return unexpected(lib::plain_error(lib::ErrorKind::Window, "error.internal"));
  }

  auto result = marker_check(app, *target, confirmed, timings);
  // Where windows cannot be kept out of capture, a pass is turned into a failure: not seeing the
  // marker proves no protection there. Inconclusive results keep their own text.
  if (result && !app.desktop().windows.can_exclude_from_capture()) {
    if (result->details == kMarkerSeen) *result = {false, kSeenWithoutProtection};
    if (result->passed) *result = {false, kUnseenWithoutProtection};
  }

  // Sent even when marker_check failed, as the marker may already be on screen.
  emit_ui_action(*target, session::UiActionKind::hideStealthPattern);
  put_back();
  // The alert covers tests that finished without passing, inconclusive ones included; an error
  // goes to the caller alone.
  if (result && !result->passed) {
    (void)session::emit_copilot_event(
        *target, session::events::SystemAlert{session::AlertLevel::error, session::SystemAlertCode::stealthFailed,
                                              result->details});
  }
  return result;
}

Result<void, lib::AppError> stealth_pattern_ready(const std::string& caller, app_session::AppSessionState& state) {
  if (caller != lib::kOverlayLabel) return unexpected(lib::plain_error(lib::ErrorKind::Denied, "error.internal"));
  state.pattern_ready.notify_all();
  return {};
}

}  // namespace parlune::os
