#include "ai/traits/provider_access.h"

namespace parlune::ai {

ProviderAccess key_access(std::string base_url, std::string api_key) {
  return ProviderAccess{std::move(base_url),
                        [header = "Bearer " + std::move(api_key)]() -> Result<std::string, secrets::CredentialError> {
                          return header;
                        }};
}

}  // namespace parlune::ai
