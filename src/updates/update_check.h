// The update check: asks the update site for its release manifest, keeps the
// newer release it accepts in UpdateState, and tells every page through
// "parlune-update". It reports no error: every failure ends in phase `error`.
#pragma once

#include "base/result.h"
#include "lib/app_handle.h"
#include "rt/task_pool.h"
#include "updates/update_state.h"
#include "updates/update_status_record.h"

namespace parlune::updates {

inline constexpr std::size_t kManifestLimit = 64000;
inline constexpr std::uint64_t kInstallerLimit = 26214400;
inline constexpr std::size_t kNotesLimit = 4000;  // Unicode scalar values

// Starts the automatic check (after the start delay) and returns at once; the
// handle may be dropped.
rt::TaskHandle spawn_update_check(lib::AppHandle& app);

// One check; the status after it, copied under the lock. Does nothing (and
// sends nothing) while a check runs or an installation exists.
UpdateStatus check_for_update(lib::AppHandle& app, UpdateState& state, bool automatic);

// The release's download record, or why it cannot be verified.
Result<DownloadInfo, std::string> validate_download_info(const Release& release);

// Sends the status under the caller's lock; a failed emit is ignored.
void emit_status(lib::AppHandle& app, const UpdateStatus& status);

}  // namespace parlune::updates
