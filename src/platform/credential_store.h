// The operating system's store of secrets: generic entries, each named by a
// service and a user name, holding one secret text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::platform {

// The store's own description of a failure ("the Secret Service is not
// running", ...). It never holds a secret.
struct CredentialStoreError {
  std::string message;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // The secret of the entry; nothing when the store has no such entry.
  virtual Result<std::optional<std::string>, CredentialStoreError> read(std::string_view service,
                                                                        std::string_view user) = 0;
  // Creates the entry or replaces its secret.
  virtual Result<void, CredentialStoreError> write(std::string_view service, std::string_view user,
                                                   std::string_view secret) = 0;
  // Removes the entry; an entry that does not exist is removed already.
  virtual Result<void, CredentialStoreError> remove(std::string_view service, std::string_view user) = 0;
};

}  // namespace parlune::platform
