// The update cycle's one shared state for the run: the release the last check
// accepted, the status the pages see, the running installation's token and the
// start-up notice's two flags, behind one lock held only for short steps.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lib/app_handle.h"
#include "rt/cancellation_token.h"
#include "rt/guarded.h"
#include "updates/update_status_record.h"
#include "updates/updater.h"

namespace parlune::updates {

struct UpdateLimits {
  std::chrono::milliseconds start_delay{3000};  // before the automatic check
  std::chrono::milliseconds check_connect{8000};
  std::chrono::milliseconds check_total{20000};
  std::chrono::milliseconds download_connect{10000};
  std::chrono::milliseconds download_total{120000};
};

struct UpdateSettings {
  std::string config_document{};        // the application configuration
  std::optional<std::string> origin{};  // none: every check fails unsent
  UpdateLimits limits{};
  // Test builds: PEM certificates trusted instead of the system's.
  std::string trusted_ca_pem{};
  // Ends the program in order once the system has accepted the setup program.
  std::function<void(lib::AppHandle&)> shut_down{};
};

// The program's: the embedded configuration and lib::update_origin(); test builds
// trust the PEM file named by PARLUNE_TEST_UPDATE_CA.
UpdateSettings program_update_settings();

struct UpdateRecord {
  std::optional<Release> release{};
  UpdateStatus status{};
  std::optional<rt::CancellationToken> install_token{};
  bool notice_pending = false;
  bool notice_shown = false;  // once true it stays true
};

// Always owned by a shared_ptr: the installation task keeps it alive.
class UpdateState : public std::enable_shared_from_this<UpdateState> {
 public:
  explicit UpdateState(UpdateSettings settings);

  const UpdateSettings& settings() const { return settings_; }
  rt::Guarded<UpdateRecord> record;
  // Cancelled as the program ends: the automatic check, still in its start
  // delay, then never runs, and the exit does not wait out the delay.
  rt::CancellationToken program_end;

 private:
  UpdateSettings settings_;
};

}  // namespace parlune::updates
