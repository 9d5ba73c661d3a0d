/*
 * Carries out the settings page's key commands and registers them under the names the page calls.
 * Work on the credential store goes through on_store_worker, which moves it to the blocking pool
 * and turns failures into AppError. Configuring and deleting both end in announce_change, reached
 * only once the store has reported success.
 */
#include "secrets/secret_commands.h"

#include <spdlog/spdlog.h>

#include "base/wipe_secret.h"
#include "lib/error_conversions.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"
#include "secrets/key_entry.h"
#include "secrets/key_portal.h"
#include "secrets/key_test.h"
#include "secrets/secret_texts.h"

namespace parlune::secrets {
namespace {

// Runs store work on the pool for blocking work: a worker that fails is
// Internal, a credential error goes through map_secret_error.
template <class F>
auto on_store_worker(F work) -> Result<typename std::invoke_result_t<F&>::value_type, lib::AppError> {
  // The callers' lambdas capture their arguments by reference, which holds because the finished
  // result is back before this function returns.
  auto done = rt::try_run_blocking(std::move(work));
  if (!done) return unexpected(lib::internal_error());
  return lib::map_secret_result(std::move(*done));
}

// A failed emit is only logged: the store has already changed by then, so the command still
// reports success.
void announce_change(lib::AppHandle& app) {
  if (auto emitted = app.emit(kCredentialsChanged, nullptr); !emitted) {
    spdlog::warn("credentials-changed could not be emitted: {}", emitted.error());
  }
}

}  // namespace

Result<std::vector<ProviderKeyStatus>, lib::AppError> secret_status(ProviderCredentials& credentials) {
  return on_store_worker([&] { return list_provider_key_status(credentials.store(), credentials.service_name()); });
}

Result<void, lib::AppError> secret_configure(ProviderId provider, lib::AppHandle& app, ProviderCredentials& credentials,
                                             platform::NativePrompt& prompt) {
  auto key = prompt_api_key(prompt, provider, lib::core_texts(app));
  if (!key) return unexpected(std::move(key.error()));
  // Declared before the test and the store, so each return below, a rejected key included, passes
  // through its destructor.
  const base::WipeOnExit wipe_key(*key);
  // Testing before storing means a rejected key leaves whatever the store held before untouched.
  if (auto tested = test_provider_key(credentials, provider, *key); !tested) {
    return unexpected(lib::map_secret_error(std::move(tested.error())));
  }
  auto stored =
      on_store_worker([&] { return store_api_key(credentials.store(), credentials.service_name(), provider, *key); });
  if (!stored) return stored;
  announce_change(app);
  return {};
}

Result<void, lib::AppError> secret_test(ProviderId provider, ProviderCredentials& credentials) {
  // With std::nullopt in place of a key, the test uses the stored one; secret_configure passes the
  // freshly entered key instead.
  return lib::map_secret_result(test_provider_key(credentials, provider, std::nullopt));
}

Result<void, lib::AppError> secret_delete(ProviderId provider, lib::AppHandle& app, ProviderCredentials& credentials,
                                          app_session::AppSessionState& sessions) {
  // The check and the deletion need this same guard; releasing it in between would let a session
  // start on a key about to disappear.
  const auto active = sessions.active_session_id.lock();
  if (*active) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::SessionActive, "error.session_active", texts::kDeleteDuringSession));
  }
  auto deleted =
      on_store_worker([&] { return delete_api_key(credentials.store(), credentials.service_name(), provider); });
  if (!deleted) return deleted;
  announce_change(app);
  return {};
}

// The bindings after each handler follow the order of its parameters, so a changed signature needs
// its list changed to match.
void register_secret_commands(lib::CommandRegistry& commands) {
  using lib::arg;
  using lib::state;
  commands.add("secret_status", secret_status, state<ProviderCredentials>);
  commands.add("secret_configure", secret_configure, arg<ProviderId>("provider"), lib::app_handle,
               state<ProviderCredentials>, state<platform::NativePrompt>);
  commands.add("secret_test", secret_test, arg<ProviderId>("provider"), state<ProviderCredentials>);
  commands.add("secret_delete", secret_delete, arg<ProviderId>("provider"), lib::app_handle, state<ProviderCredentials>,
               state<app_session::AppSessionState>);
  // The lambda puts the provider first, as in the other commands, while open_key_portal takes the
  // launcher first.
  commands.add(
      "open_key_portal",
      [](ProviderId provider, platform::Launcher& launcher) { return open_key_portal(launcher, provider); },
      arg<ProviderId>("provider"), state<platform::Launcher>);
}

}  // namespace parlune::secrets
