/*
 * Builds the origin and authorization callback that clients use, and runs one authorization read
 * ahead of its request. The read-ahead state is shared by a pool job and the handle; whichever
 * claims it first performs the read. A job publishes its result under the mutex and wakes the
 * taker, while a taker that wins the claim returns its own result directly.
 */
#include "ai/traits/provider_access.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

#include "base/wipe_secret.h"
#include "rt/task_pool.h"

namespace parlune::ai {

ProviderAccess key_access(std::string base_url, std::string api_key) {
  // The header is built once, and each call returns a copy of it.
  return ProviderAccess{
      std::move(base_url),
      [header = "Bearer " + std::move(api_key)]() -> Result<std::string, secrets::CredentialError> { return header; }};
}

ProviderAccess credentials_access(std::shared_ptr<const secrets::ProviderCredentials> credentials,
                                  secrets::ProviderId provider) {
  const bool groq = provider == secrets::ProviderId::groq;
  auto base = credentials->provider_base_url(groq);
  // A failed origin lookup is not reported here: it leaves an empty base URL, which the connection
  // warmer skips.
  ProviderAccess access{base ? base->text : std::string(), {}};
#ifdef PARLUNE_TESTING
  access.trusted_ca_pem = std::string(credentials->trusted_ca_pem());
#endif
  // The move comes last because the lookups above still need the pointer. The callback then shares
  // ownership, so the credentials live as long as the access.
  access.authorization = [credentials = std::move(credentials), groq] {
    return credentials->provider_authorization(groq);
  };
  return access;
}

net::ClientOptions access_client_options([[maybe_unused]] const ProviderAccess& access, net::ClientOptions options) {
#ifdef PARLUNE_TESTING
  options.trusted_ca_pem = access.trusted_ca_pem;
#endif
  return options;
}

// Shared by the reading job and the handle: whichever goes last wipes a value left in it.
struct StartedAuthorization::Read {
  std::function<Result<std::string, secrets::CredentialError>()> authorization;
  std::mutex mutex;
  std::condition_variable done;
  bool claimed = false;  // the pool's job or the taker has begun the read
  bool finished = false;
  std::optional<Result<std::string, secrets::CredentialError>> value;

  ~Read() {
    if (value && *value) base::wipe_secret(**value);
  }
  // True for the first caller only, which must then do the read and mark it finished, or a waiting
  // taker would never wake.
  bool claim() {
    std::lock_guard lock(mutex);
    return !std::exchange(claimed, true);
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

Result<std::string, secrets::CredentialError> read_guarded(
    const std::function<Result<std::string, secrets::CredentialError>()>& authorization) {
  // An exception becomes an ordinary error, so that the pool job still reaches finish() and
  // releases a waiting taker.
  try {
    return authorization();
  } catch (...) {
    return unexpected(worker_failed());
  }
}

}  // namespace

StartedAuthorization::StartedAuthorization(const ProviderAccess& access) : read_(std::make_shared<Read>()) {
  read_->authorization = access.authorization;
  try {
    rt::spawn_blocking([read = read_] {
      if (read->claim()) read->finish(read_guarded(read->authorization));
    });
  } catch (...) {
    // With no job to do the read, the error is stored as its result and take() returns it without
    // waiting. The claim keeps this from overwriting a read already begun.
    if (read_->claim()) read_->finish(unexpected(worker_failed()));
  }
}

Result<std::string, secrets::CredentialError> StartedAuthorization::take() {
  // A read the busy pool has not begun yet is done here: waiting for a worker would only add to it.
  if (read_->claim()) {
    {
      std::lock_guard lock(read_->mutex);
      read_->finished = true;  // with no value: a second take fails
    }
    return read_guarded(read_->authorization);
  }
  std::unique_lock lock(read_->mutex);
  // The predicate covers a read that finished before the wait began, as well as spurious wake-ups.
  read_->done.wait(lock, [&] { return read_->finished; });
  if (!read_->value) return unexpected(worker_failed());  // taken before
  auto result = std::move(*read_->value);
  // Moving the value out leaves the optional engaged; the reset is what makes a second take fail.
  read_->value.reset();
  return result;
}

}  // namespace parlune::ai
