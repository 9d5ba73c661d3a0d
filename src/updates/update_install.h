// The installation of the release the last check accepted: it waits while a
// live session runs, then holds the session gate, downloads the setup program
// into memory, checks its size, digest and signature, cancels other background
// work and hands the verified file to the system. The user or the shutdown can
// cancel it until the file is handed over.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"
#include "updates/update_state.h"

namespace parlune::updates {

// Starts the installation task unless one exists; fails when no release is held.
Result<void, lib::AppError> start_update_install(lib::AppHandle& app, UpdateState& state);

// Cancels a running installation unless it is already handing the file over.
void cancel_update(UpdateState& state);

// The shutdown's step: the automatic check that has not started never does,
// and a running installation is cancelled as cancel_update does.
void end_update_work(UpdateState& state);

// Sets phase and message (progress untouched) and sends the status.
void emit_update_status(lib::AppHandle& app, UpdateState& state, UpdatePhase phase, std::optional<std::string> message);

// The downloaded bytes' digest (hexadecimal of either case) and signature,
// with the signed version where the configuration asks for it.
Result<void, std::string> check_update_file(const Release& release, std::string_view bytes,
                                            std::string_view expected_sha256);

// Verifies again, writes the file into a new private folder under
// `<app data>/updates/` and hands it to the system. On success the folder stays
// and the caller ends the program; on failure the folder is gone.
Result<void, std::string> run_update_installer(lib::AppHandle& app, const Release& release, std::string_view bytes,
                                               std::string_view expected_sha256);

// The folders earlier runs left under `<app data>/updates/`, removed; nothing
// behind a link is touched.
void remove_left_installers(const std::filesystem::path& app_data);

}  // namespace parlune::updates
