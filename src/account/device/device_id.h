// The identifier of this installation, sent as X-Device-Id with every account
// request: created once as a random UUID, kept in the credential store, and
// never deleted. It never appears in a log line, an event or error details.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/credential_store.h"

namespace parlune::account {

inline constexpr std::string_view kDeviceIdService = "quarel-device";
inline constexpr std::string_view kDeviceIdUser = "device-id";

// The stored identifier exactly as stored, or a new lower-case v4 written to the
// store when there is none; Storage for a store failure or a stored non-UUID
// (which is left as it is).
Result<std::string, lib::AppError> load_or_create_device_id(platform::CredentialStore& store);

// The process's cell: the first caller loads on the blocking pool while
// concurrent callers wait for that one load; a failure is not kept.
class DeviceId {
 public:
  explicit DeviceId(std::shared_ptr<platform::CredentialStore> store) : store_(std::move(store)) {}

  Result<std::string, lib::AppError> get();

 private:
  std::shared_ptr<platform::CredentialStore> store_;
  std::mutex load_;  // the one initialisation slot
  std::mutex value_mutex_;
  std::optional<std::string> value_;
};

}  // namespace parlune::account
