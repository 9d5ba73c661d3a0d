/*
 * Assembles the account's settings and creates the shared data behind its lock. Construction fills
 * in the default store and clock and creates the device id; the service configuration is not read
 * until the first caller holds the lock. That caller builds the data, and later ones get a pointer
 * to the same object. Test builds can replace the origin, trusted certificates and avatar peer
 * through environment variables.
 */
#include "account/account_state.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "account/service_config.h"
#include "account/support/avatar.h"

namespace parlune::account {
namespace {

#ifdef PARLUNE_TESTING
// A variable set to an empty string counts as not set.
std::optional<std::string> environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// A file that cannot be opened gives an empty string, not an error.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
#endif

std::shared_ptr<const net::HttpClient> shared_client(const AccountSettings& settings) {
  net::ClientOptions options;
  options.timeouts.connect = settings.limits.connect;
  options.timeouts.total = settings.limits.total;
  // Requests carry the bearer token and device id, so a redirect must not take them to another
  // address.
  options.max_redirects = 0;
#ifdef PARLUNE_TESTING
  options.trusted_ca_pem = settings.trusted_ca_pem;
  options.connect_to = settings.connect_to;
#endif
  return std::make_shared<const net::HttpClient>(std::move(options));
}

}  // namespace

AccountSettings program_account_settings(std::shared_ptr<platform::CredentialStore> credentials) {
  AccountSettings settings{.config_text = std::string(builtin_service_config()), .credentials = std::move(credentials)};
#ifdef PARLUNE_TESTING
  if (auto origin = environment("PARLUNE_TEST_MANAGED_ORIGIN")) settings.config_text = service_config_text(*origin);
  if (auto ca = environment("PARLUNE_TEST_MANAGED_CA")) settings.trusted_ca_pem = file_text(*ca);
  if (auto peer = environment("PARLUNE_TEST_AVATAR_PEER")) {
    settings.connect_to.push_back(net::ConnectTo{.domain = std::string(kAvatarHost), .port = "443", .peer = *peer});
  }
#endif
  return settings;
}

// A clock set before 1970 reads as 0, so times derived from it never start out negative.
std::int64_t AccountData::now() const { return std::max<std::int64_t>(0, clock->unix_secs()); }

AccountState::AccountState(AccountSettings settings) : settings_(std::move(settings)) {
  // The default store is built on the same credentials as the device id below, so a caller that
  // supplies its own session store still needs credentials for the device id.
  if (!settings_.session_store)
    settings_.session_store = std::make_shared<CredentialSessionStore>(settings_.credentials);
  if (!settings_.clock) settings_.clock = std::make_shared<SystemWallClock>();
  device_id_ = std::make_shared<DeviceId>(settings_.credentials);
}

Result<AccountLock, lib::AppError> lock_account(AccountState& state, const rt::CancellationToken& token) {
  auto guard = state.mutex_.lock(token);
  if (!guard) return unexpected(lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
  // Tested under the mutex, so two first callers cannot both build the data. A configuration error
  // returns before anything is stored, which leaves it empty for the next caller.
  if (!state.data_) {
    auto origin = read_service_origin(state.settings_.config_text);
    if (!origin) return unexpected(std::move(origin.error()));
    const auto& settings = state.settings_;
    state.data_.emplace(AccountData{
        .origin = std::move(*origin),
        .client = shared_client(settings),
        .session_store = settings.session_store,
        .device_id = state.device_id_,
        .clock = settings.clock,
        .limits = settings.limits,
    });
  }
  // The lock holds a plain pointer into the state, so the AccountState must outlive it. The data
  // is not rebuilt once it exists, which keeps the pointer valid.
  return AccountLock(std::move(*guard), &*state.data_);
}

}  // namespace parlune::account
