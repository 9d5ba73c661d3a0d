// The settings page's key commands: secret_status, secret_configure,
// secret_test, secret_delete and open_key_portal, with "credentials-changed".
#pragma once

#include <optional>
#include <vector>

#include "app_session/app_session_state.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "platform/launcher.h"
#include "platform/native_prompt.h"
#include "secrets/provider_credentials.h"
#include "secrets/provider_key_status_record.h"

namespace parlune::secrets {

Result<std::vector<ProviderKeyStatus>, lib::AppError> secret_status(ProviderCredentials& credentials);

// Asks for the key in a native dialog, tests it with the provider and stores it
// only when the provider accepts it.
Result<void, lib::AppError> secret_configure(ProviderId provider, lib::AppHandle& app, ProviderCredentials& credentials,
                                             platform::NativePrompt& prompt);

// Tests the stored key; nothing is stored or emitted.
Result<void, lib::AppError> secret_test(ProviderId provider, ProviderCredentials& credentials);

// Refused while any session is active; holds active_session_id to the end, so
// no session starts while a key is being deleted.
Result<void, lib::AppError> secret_delete(ProviderId provider, lib::AppHandle& app, ProviderCredentials& credentials,
                                          app_session::AppSessionState& sessions);

void register_secret_commands(lib::CommandRegistry& commands);

}  // namespace parlune::secrets
