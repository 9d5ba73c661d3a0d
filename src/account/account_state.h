// The one shared state of the user's account with the managed service: the
// service members, the signed-in session, the pending e-mail code and the
// Google attempt, all behind one first-come, first-served lock. Session locks
// are taken before this lock, never after it.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/auth_session_record.h"
#include "account/device/device_id.h"
#include "account/session_store.h"
#include "account/wall_clock.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "net/http_client.h"
#include "platform/credential_store.h"
#include "rt/cancellation_token.h"
#include "rt/fifo_mutex.h"

namespace parlune::account {

// The time limits of the managed-service requests (parameters, so tests can shorten them).
struct AccountLimits {
  std::chrono::milliseconds connect{std::chrono::seconds(5)};
  std::chrono::milliseconds total{std::chrono::seconds(20)};
  std::chrono::milliseconds answer{std::chrono::seconds(60)};
  std::chrono::milliseconds transcription{std::chrono::seconds(40)};
  std::chrono::milliseconds google_wait{std::chrono::seconds(120)};   // for the browser's redirect
  std::chrono::milliseconds callback_read{std::chrono::seconds(3)};   // one redirect request
  std::chrono::milliseconds callback_write{std::chrono::seconds(1)};  // its reply
  std::chrono::milliseconds support{std::chrono::seconds(12)};        // support tickets and /v1/social
  std::chrono::milliseconds avatar{std::chrono::seconds(8)};          // the picture download
  std::chrono::milliseconds share{std::chrono::seconds(20)};          // a whole community share
};

struct AccountSettings {
  std::string config_text{};  // the built-in service configuration
  std::shared_ptr<platform::CredentialStore> credentials{};
  std::shared_ptr<SessionStore> session_store{};  // null: the credential-store entry
  std::shared_ptr<const WallClock> clock{};       // null: the system clock
  AccountLimits limits{};
#ifdef PARLUNE_TESTING
  std::string trusted_ca_pem{};              // loopback TLS peers; verification itself is never off
  std::vector<net::ConnectTo> connect_to{};  // the image host played by a loopback peer
#endif
};

// The program's settings: the built-in configuration over the desktop's store.
// Test builds take the origin from PARLUNE_TEST_MANAGED_ORIGIN when it is set,
// trust the PEM file named by PARLUNE_TEST_MANAGED_CA, and reach the avatar
// image host at PARLUNE_TEST_AVATAR_PEER ("127.0.0.1:PORT") when it is set.
AccountSettings program_account_settings(std::shared_ptr<platform::CredentialStore> credentials);

// In memory a session also holds its access token and when it expires; only
// the StoredSession part is ever written.
struct SignedInSession {
  StoredSession stored;
  std::string access_token{};
  std::int64_t expires_at = 0;  // Unix seconds
};

struct PendingVerification {
  std::string email;
  std::string id;  // a v4 UUID; never leaves the program
  std::int64_t expires_at = 0;
  std::int64_t resend_at = 0;
};

struct GoogleAttempt {
  bool active = false;
  std::string state{};
  rt::CancellationToken token{};

  // Ends the latest attempt, wherever it waits.
  void end() {
    active = false;
    token.cancel();
  }
};

struct AccountData {
  std::optional<std::string> origin;  // the service origin; none configured: absent
  std::shared_ptr<const net::HttpClient> client;
  std::shared_ptr<SessionStore> session_store;
  std::shared_ptr<DeviceId> device_id;
  std::shared_ptr<const WallClock> clock;
  AccountLimits limits;

  std::optional<SignedInSession> session{};
  bool session_loaded = false;
  std::optional<PendingVerification> pending_verification{};
  GoogleAttempt attempt{};

  std::int64_t now() const;
};

class AccountLock;
class AccountState;
// Waits for the lock in ticket order and builds the data on first use (a
// failed build is tried again by the next caller): Configuration for an
// unreadable built-in configuration; Cancelled when the token fires first.
Result<AccountLock, lib::AppError> lock_account(AccountState& state, const rt::CancellationToken& token = {});

class AccountState {
 public:
  explicit AccountState(AccountSettings settings);
  AccountState(const AccountState&) = delete;
  AccountState& operator=(const AccountState&) = delete;

  // How long a whole community share may take; fixed at construction, so read without the lock.
  std::chrono::milliseconds share_limit() const { return settings_.limits.share; }

 private:
  friend Result<AccountLock, lib::AppError> lock_account(AccountState& state, const rt::CancellationToken& token);

  AccountSettings settings_;
  std::shared_ptr<DeviceId> device_id_;
  rt::FifoMutex mutex_;
  std::optional<AccountData> data_;  // under mutex_
};

// The held account lock; released when dropped or by release().
class AccountLock {
 public:
  AccountData& operator*() const { return *data_; }
  AccountData* operator->() const { return data_; }
  void release() { guard_.release(); }

 private:
  friend Result<AccountLock, lib::AppError> lock_account(AccountState& state, const rt::CancellationToken& token);
  AccountLock(rt::FifoMutex::Guard guard, AccountData* data) : guard_(std::move(guard)), data_(data) {}
  rt::FifoMutex::Guard guard_;
  AccountData* data_;
};

}  // namespace parlune::account
