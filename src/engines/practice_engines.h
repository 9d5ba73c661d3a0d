// Practice's engines: how a practice AI call reaches a model, the user's own
// Groq key or the maker's managed service, as the stored assistant
// configuration says.
#pragma once

#include <memory>

#include "ai/traits/chat_provider.h"
#include "ai/traits/transcription_provider.h"
#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/cancellation_token.h"

namespace parlune::engines {

// ownKey when `managed` is null; the managed route holds both clients.
struct PracticeAiRoute {
  std::shared_ptr<const ai::ChatProvider> managed;
  std::shared_ptr<const ai::TranscriptionProvider> managed_transcriber;
};

Result<bool, lib::AppError> practice_uses_managed_service(const db::DbRepo& db, lib::AppHandle& app);

// The access mode first; on the managed route the cancel token is looked at
// before the account.
Result<PracticeAiRoute, lib::AppError> resolve_practice_ai(const db::DbRepo& db, lib::AppHandle& app,
                                                           const rt::CancellationToken& cancel);

}  // namespace parlune::engines
