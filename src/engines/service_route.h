// Which service a job of the user's reaches: the managed service through the
// registered account, or the AI service of the user's own key through the
// registered credentials. The stored assistant configuration's access mode
// decides. Jobs that stream chat take text_engine(), which stands on this;
// the company research, which calls endpoints of its own, takes the route.
#pragma once

#include <memory>
#include <variant>

#include "account/account_state.h"
#include "assistant/assistant_config_record.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "secrets/provider_credentials.h"

namespace parlune::engines {

struct ManagedRoute {
  std::shared_ptr<account::AccountState> account;  // never null
};

struct OwnKeyRoute {
  std::shared_ptr<const secrets::ProviderCredentials> credentials;  // never null
};

using ServiceRoute = std::variant<OwnKeyRoute, ManagedRoute>;

// Whether the jobs of this configuration go to the managed service.
bool uses_managed_service(const assistant::AssistantConfig& config);

// Internal without the database or the credentials; managed without a
// registered account gives Configuration, what an unconfigured account gives.
// Nothing is asked of either service here.
Result<ServiceRoute, lib::AppError> service_route(lib::AppHandle& app);

}  // namespace parlune::engines
