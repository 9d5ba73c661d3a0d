/*
 * Turns the stored access mode into a route that carries what the job will need: the registered
 * credentials or the registered account.
 */
#include "engines/service_route.h"

#include "assistant/config_store.h"
#include "db/repo.h"
#include "lib/error_conversions.h"

namespace parlune::engines {

bool uses_managed_service(const assistant::AssistantConfig& config) {
  return config.accessMode == assistant::AccessMode::managedPreview;
}

Result<ServiceRoute, lib::AppError> service_route(lib::AppHandle& app) {
  auto db = app.states().find<db::DbRepo>();
  auto credentials = app.states().find<secrets::ProviderCredentials>();
  // Both are required before the mode is known, so missing credentials fail a managed job too.
  if (!db || !credentials) return unexpected(lib::internal_error());
  auto config = assistant::load_assistant_config(*db, app);
  if (!config) return unexpected(std::move(config.error()));
  if (!uses_managed_service(*config)) return OwnKeyRoute{std::move(credentials)};
  // Looked up only for the managed route, so own-key jobs run without a registered account.
  auto account = app.states().find<account::AccountState>();
  if (!account) return unexpected(lib::account_error(lib::ErrorKind::Configuration));
  return ManagedRoute{std::move(account)};
}

}  // namespace parlune::engines
