#include "ai/traits/provider_access.h"

#include <condition_variable>
#include <mutex>
#include <optional>

#include "base/wipe_secret.h"
#include "rt/task_pool.h"

namespace parlune::ai {

ProviderAccess key_access(std::string base_url, std::string api_key) {
  return ProviderAccess{std::move(base_url),
                        [header = "Bearer " + std::move(api_key)]() -> Result<std::string, secrets::CredentialError> {
                          return header;
                        }};
}

// Shared by the reading job and the handle: whichever goes last wipes a value left in it.
struct StartedAuthorization::Read {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::optional<Result<std::string, secrets::CredentialError>> value;

  ~Read() {
    if (value && *value) base::wipe_secret(**value);
  }
  void finish(Result<std::string, secrets::CredentialError> result) {
    {
      std::lock_guard lock(mutex);
      value.emplace(std::move(result));
      finished = true;
    }
    done.notify_all();
  }
};

namespace {
secrets::CredentialError worker_failed() { return secrets::CredentialError::keyring("Credential worker failed"); }
}  // namespace

StartedAuthorization::StartedAuthorization(const ProviderAccess& access) : read_(std::make_shared<Read>()) {
  try {
    rt::spawn_blocking([read = read_, authorization = access.authorization] {
      try {
        read->finish(authorization());
      } catch (...) {
        read->finish(unexpected(worker_failed()));
      }
    });
  } catch (...) {
    read_->finish(unexpected(worker_failed()));
  }
}

Result<std::string, secrets::CredentialError> StartedAuthorization::take() {
  std::unique_lock lock(read_->mutex);
  read_->done.wait(lock, [&] { return read_->finished; });
  if (!read_->value) return unexpected(worker_failed());  // taken before
  auto result = std::move(*read_->value);
  read_->value.reset();
  return result;
}

}  // namespace parlune::ai
