/*
 * Secrets and injected failures sit in two separate maps under one mutex. Reading, writing and
 * removing first look for a failure set for that operation on that entry, and touch the secrets
 * only when there is none. A failure therefore leaves the stored secret as it was, which a test
 * can confirm through the lookup that skips injection.
 */
#include "platform/memory/memory_credential_store.h"

namespace parlune::platform {
namespace {

// The key owns copies of both strings, so it outlives the views passed in. Keeping them as a pair
// keeps ("a", "bc") and ("ab", "c") apart.
std::pair<std::string, std::string> entry_of(std::string_view service, std::string_view user) {
  return {std::string(service), std::string(user)};
}

}  // namespace

// Takes no lock itself: the caller already holds the mutex, and locking again would deadlock.
std::optional<CredentialStoreError> MemoryCredentialStore::injected(Operation operation, const Entry& entry) const {
  const auto it = failures_.find({operation, entry});
  if (it == failures_.end()) return std::nullopt;
  // The message is copied and the map entry stays, so the failure repeats until stop_failing
  // removes it.
  return CredentialStoreError{it->second};
}

Result<std::optional<std::string>, CredentialStoreError> MemoryCredentialStore::read(std::string_view service,
                                                                                     std::string_view user) {
  std::lock_guard lock(mutex_);
  const auto entry = entry_of(service, user);
  if (auto failure = injected(Operation::Read, entry)) return unexpected(std::move(*failure));
  const auto it = secrets_.find(entry);
  // A missing entry is a successful read with no value, distinct from an error.
  if (it == secrets_.end()) return std::optional<std::string>{};
  return std::optional<std::string>(it->second);
}

Result<void, CredentialStoreError> MemoryCredentialStore::write(std::string_view service, std::string_view user,
                                                                std::string_view secret) {
  std::lock_guard lock(mutex_);
  auto entry = entry_of(service, user);
  if (auto failure = injected(Operation::Write, entry)) return unexpected(std::move(*failure));
  // Inserts or overwrites. The key can be moved from because the failure check was its last other
  // use.
  secrets_[std::move(entry)] = std::string(secret);
  return {};
}

Result<void, CredentialStoreError> MemoryCredentialStore::remove(std::string_view service, std::string_view user) {
  std::lock_guard lock(mutex_);
  const auto entry = entry_of(service, user);
  if (auto failure = injected(Operation::Remove, entry)) return unexpected(std::move(*failure));
  // Erasing an absent entry does nothing, so removing twice succeeds both times.
  secrets_.erase(entry);
  return {};
}

void MemoryCredentialStore::fail(Operation operation, std::string_view service, std::string_view user,
                                 std::string message) {
  std::lock_guard lock(mutex_);
  // The entry need not exist yet, and a second call for the same operation and entry replaces the
  // message.
  failures_[{operation, entry_of(service, user)}] = std::move(message);
}

void MemoryCredentialStore::stop_failing(Operation operation, std::string_view service, std::string_view user) {
  std::lock_guard lock(mutex_);
  failures_.erase({operation, entry_of(service, user)});
}

std::optional<std::string> MemoryCredentialStore::stored(std::string_view service, std::string_view user) const {
  std::lock_guard lock(mutex_);
  const auto it = secrets_.find(entry_of(service, user));
  if (it == secrets_.end()) return std::nullopt;
  return it->second;
}

std::size_t MemoryCredentialStore::entry_count() const {
  std::lock_guard lock(mutex_);
  return secrets_.size();
}

}  // namespace parlune::platform
