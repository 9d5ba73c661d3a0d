/*
 * Keeps one device id in the credential store, creating it on first use, and caches it in memory.
 * A lookup tries the cache, then the store, and generates a UUID only when the store holds none.
 */
#include "account/device/device_id.h"

#include "account/account_error.h"
#include "base/uuid.h"
#include "rt/task_pool.h"

namespace parlune::account {

Result<std::string, lib::AppError> load_or_create_device_id(platform::CredentialStore& store) {
  const auto failed = unexpected(account_error(AccountErrorKind::Storage));
  auto stored = store.read(kDeviceIdService, kDeviceIdUser);
  // A failed read is not taken for an absent id, which would overwrite the existing one.
  if (!stored) return failed;
  if (*stored) {
    if (!base::is_uuid_text(**stored)) return failed;
    return std::move(**stored);
  }
  auto created = base::new_uuid_v4();
  if (!store.write(kDeviceIdService, kDeviceIdUser, created)) return failed;
  return created;
}

Result<std::string, lib::AppError> DeviceId::get() {
  const auto cached = [this]() -> std::optional<std::string> {
    std::lock_guard lock(value_mutex_);
    return value_;
  };
  if (auto value = cached()) return std::move(*value);
  std::lock_guard slot(load_);
  // Another caller may have finished loading while this one waited for load_.
  if (auto value = cached()) return std::move(*value);
  auto loaded = rt::try_run_blocking([store = store_] {
                  return load_or_create_device_id(*store);
                }).value_or(unexpected(account_error(AccountErrorKind::Storage)));
  // Failures are not cached, so the next call tries again.
  if (loaded) {
    std::lock_guard lock(value_mutex_);
    value_ = *loaded;
  }
  return loaded;
}

}  // namespace parlune::account
