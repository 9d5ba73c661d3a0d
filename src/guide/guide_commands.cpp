/*
 * Keeps the guided tour's progress in memory and tells the windows of each change. A save is
 * checked against the session state, then the stored revision, then the limits; the accepted value
 * gets the next revision and is announced after the progress lock is released. A reset skips these
 * checks but raises the revision the same way.
 */
#include "guide/guide_commands.h"

#include <algorithm>
#include <limits>

#include <spdlog/spdlog.h>

#include "guide/guide_texts.h"
#include "records/ordered_value.h"

namespace parlune::guide {
namespace {

// The highest step index, so steps 0 to 39 make 40, as many as `kMaxSkipped` allows entries.
constexpr std::uint32_t kMaxStep = 39;
constexpr std::size_t kMaxSkipped = 40;
constexpr std::size_t kMaxTourIdBytes = 48;

bool valid_tour_id(const std::string& id) {
  // The empty test is needed because `all_of` is true for an empty string.
  return !id.empty() && id.size() <= kMaxTourIdBytes &&
         std::all_of(id.begin(), id.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
}

bool within_limits(const GuideProgress& progress) {
  return progress.cursor <= kMaxStep && progress.skipped.size() <= kMaxSkipped &&
         std::all_of(progress.skipped.begin(), progress.skipped.end(), [](std::uint32_t s) { return s <= kMaxStep; }) &&
         (!progress.tourId || valid_tour_id(*progress.tourId));
}

std::uint32_t next_revision(std::uint32_t revision) {
  // Stays at the largest value instead of wrapping to 0.
  return revision == std::numeric_limits<std::uint32_t>::max() ? revision : revision + 1;
}

void announce(lib::AppHandle& app, const GuideProgress& progress) {
  // A failed announcement is only logged, as the change is already stored.
  if (auto emitted = app.emit(kGuideProgressEvent, records::to_ordered_value(progress)); !emitted) {
    spdlog::warn("guide-progress could not be emitted: {}", emitted.error());
  }
}

}  // namespace

GuideProgress guide_get(GuideState& state) { return *state.progress.lock(); }

Result<GuideProgress, lib::AppError> guide_save(GuideProgress progress, lib::AppHandle& app,
                                                app_session::AppSessionState& sessions, GuideState& state) {
  // This lock is held until the function returns, so the active session id can't change between
  // the check and the store. It is taken before the progress lock.
  const auto active = sessions.active_session_id.lock();
  // A save without a tour id passes, so the tour can be closed during a session.
  if (progress.tourId && (*active || sessions.finalizing())) {
    return unexpected(lib::refusal(texts::kSessionRunning));
  }
  GuideProgress stored;
  {
    auto current = state.progress.lock();
    // If two windows both hold revision 4, the first save is stored as 5 and the second, still at
    // 4, is refused.
    if (progress.revision != current->revision) {
      return unexpected(lib::refusal(texts::kChangedElsewhere));
    }
    if (!within_limits(progress)) return unexpected(lib::refusal(texts::kStepInvalid));
    progress.revision = next_revision(current->revision);
    if (!progress.tourId) {
      progress.cursor = 0;
      progress.skipped.clear();
    }
    *current = progress;
    stored = std::move(progress);
  }
  announce(app, stored);
  return stored;
}

void reset_guide_progress(GuideState& state, lib::AppHandle& app) {
  GuideProgress reset;
  {
    auto current = state.progress.lock();
    // Raising the revision makes a window's save based on the old progress fail instead of
    // bringing the tour back.
    reset.revision = next_revision(current->revision);
    *current = reset;
  }
  announce(app, reset);
}

void register_guide_commands(lib::CommandRegistry& commands) {
  commands.add(
      "guide_get", [](GuideState& state) -> Result<GuideProgress, lib::AppError> { return guide_get(state); },
      lib::state<GuideState>);
  commands.add("guide_save", guide_save, lib::arg<GuideProgress>("progress"), lib::app_handle,
               lib::state<app_session::AppSessionState>, lib::state<GuideState>);
}

}  // namespace parlune::guide
