/*
 * Decides whether practice AI calls use the managed service and, if so, builds its chat and
 * transcription clients. The stored configuration is read first; only a managed result goes on to
 * the cancel check, the account lookup and the readiness check, and the first failure is returned.
 */
#include "engines/practice_engines.h"

#include "account/managed/managed_chat.h"
#include "account/managed/managed_transcription.h"
#include "account/managed/readiness.h"
#include "account/require_account.h"
#include "assistant/config_store.h"
#include "engines/service_route.h"
#include "lib/error_conversions.h"

namespace parlune::engines {
namespace {

// Both clients stand on the account the readiness check found signed in.
Result<PracticeAiRoute, lib::AppError> managed_route(lib::AppHandle& app, const rt::CancellationToken& cancel) {
  if (cancel.is_cancelled()) return unexpected(lib::map_provider_error(ai::ProviderError::cancelled()));
  auto account = account::require_account(app);
  if (!account) return unexpected(std::move(account.error()));
  auto context = account::check_managed_ready_cancellable(std::move(*account), cancel);
  if (!context) return unexpected(std::move(context.error()));
  // One readiness context serves both clients, so it is passed to each without being moved.
  return PracticeAiRoute{std::make_shared<account::ManagedChatProvider>(*context),
                         std::make_shared<account::ManagedTranscriptionProvider>(*context)};
}

}  // namespace

Result<bool, lib::AppError> practice_uses_managed_service(const db::DbRepo& db, lib::AppHandle& app) {
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  return uses_managed_service(*config);
}

Result<PracticeAiRoute, lib::AppError> resolve_practice_ai(const db::DbRepo& db, lib::AppHandle& app,
                                                           const rt::CancellationToken& cancel) {
  // A configuration that can't be read is an error, not a silent switch to the own key.
  auto managed = practice_uses_managed_service(db, app);
  if (!managed) return unexpected(std::move(managed.error()));
  // Returns before any account lookup, so own-key practice needs no account.
  if (!*managed) return PracticeAiRoute{};
  return managed_route(app, cancel);
}

}  // namespace parlune::engines
