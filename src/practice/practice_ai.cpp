#include "practice/practice_ai.h"

#include "assistant/config_store.h"
#include "lib/error_conversions.h"

namespace parlune::practice {
namespace {

// The managed route's readiness and clients come with the account's managed
// service; until then no account can serve a practice call.
Result<PracticeAiRoute, lib::AppError> managed_route(const rt::CancellationToken& cancel) {
  if (cancel.is_cancelled()) return unexpected(lib::map_provider_error(ai::ProviderError::cancelled()));
  return unexpected(lib::detailed_error(lib::ErrorKind::Validation, "error.internal", "Akun belum tersedia."));
}

}  // namespace

Result<bool, lib::AppError> practice_uses_managed_service(const db::DbRepo& db, const lib::AppHandle& app) {
  auto config = assistant::load_assistant_config(db, app);
  if (!config) return unexpected(std::move(config.error()));
  return config->accessMode == assistant::AccessMode::managedPreview;
}

Result<PracticeAiRoute, lib::AppError> resolve_practice_ai(const db::DbRepo& db, lib::AppHandle& app,
                                                           const rt::CancellationToken& cancel) {
  auto managed = practice_uses_managed_service(db, app);
  if (!managed) return unexpected(std::move(managed.error()));
  if (!*managed) return PracticeAiRoute{};
  return managed_route(cancel);
}

}  // namespace parlune::practice
