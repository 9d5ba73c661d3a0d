// A credential store held in memory, for tests and the headless host: starts
// empty, and each entry can be told to fail its reads, writes or removals.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/credential_store.h"

namespace parlune::platform {

class MemoryCredentialStore final : public CredentialStore {
 public:
  enum class Operation { Read, Write, Remove };

  Result<std::optional<std::string>, CredentialStoreError> read(std::string_view service,
                                                                std::string_view user) override;
  Result<void, CredentialStoreError> write(std::string_view service, std::string_view user,
                                           std::string_view secret) override;
  Result<void, CredentialStoreError> remove(std::string_view service, std::string_view user) override;

  // From now on that operation on that entry fails with the message.
  void fail(Operation operation, std::string_view service, std::string_view user, std::string message);
  void stop_failing(Operation operation, std::string_view service, std::string_view user);

  // The secret as stored, read without failure injection.
  std::optional<std::string> stored(std::string_view service, std::string_view user) const;
  std::size_t entry_count() const;

 private:
  using Entry = std::pair<std::string, std::string>;
  std::optional<CredentialStoreError> injected(Operation operation, const Entry& entry) const;

  mutable std::mutex mutex_;
  std::map<Entry, std::string> secrets_;
  std::map<std::pair<Operation, Entry>, std::string> failures_;
};

}  // namespace parlune::platform
