// Where the sign-in record lives between runs: one credential-store entry,
// never a file or a database row. Each operation blocks (blocking pool).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/credential_store.h"

namespace parlune::account {

inline constexpr std::string_view kSessionService = "quarel-managed-account";
inline constexpr std::string_view kSessionUser = "session";
inline constexpr std::size_t kMaxStoredSessionBytes = 2560;

class SessionStore {
 public:
  virtual ~SessionStore() = default;
  // The record's text; nothing when none is stored.
  virtual Result<std::optional<std::string>, lib::AppError> load() = 0;
  virtual Result<void, lib::AppError> save(std::string_view text) = 0;
  // No record counts as deleted.
  virtual Result<void, lib::AppError> remove() = 0;
};

// The entry quarel-managed-account / session; its secret is the record's UTF-8
// bytes, at most 2560. Every failure is Storage.
class CredentialSessionStore final : public SessionStore {
 public:
  explicit CredentialSessionStore(std::shared_ptr<platform::CredentialStore> store) : store_(std::move(store)) {}

  Result<std::optional<std::string>, lib::AppError> load() override;
  Result<void, lib::AppError> save(std::string_view text) override;
  Result<void, lib::AppError> remove() override;

 private:
  std::shared_ptr<platform::CredentialStore> store_;
};

}  // namespace parlune::account
