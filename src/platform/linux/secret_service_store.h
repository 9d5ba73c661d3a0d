// The credential store of a Linux desktop: the Secret Service over D-Bus
// (gnome-keyring, KWallet, KeePassXC, ...). Only the service is used, never a
// local file, so a key lives where the desktop keeps its passwords or nowhere.
#pragma once

#include "platform/credential_store.h"

namespace parlune::platform {

class SecretServiceStore final : public CredentialStore {
 public:
  Result<std::optional<std::string>, CredentialStoreError> read(std::string_view service,
                                                                std::string_view user) override;
  Result<void, CredentialStoreError> write(std::string_view service, std::string_view user,
                                           std::string_view secret) override;
  Result<void, CredentialStoreError> remove(std::string_view service, std::string_view user) override;
};

}  // namespace parlune::platform
