/*
 * Runs the readiness check once and, on success, builds the two managed engines; a failed check is
 * passed on unchanged and neither engine is made.
 */
#include "account/managed/managed_session.h"

#include "account/managed/managed_chat.h"
#include "account/managed/managed_transcription.h"
#include "account/managed/readiness.h"

namespace parlune::account {

Result<session::ManagedSessionContext, lib::AppError> prepare_managed_session(std::shared_ptr<AccountState> account,
                                                                              const rt::CancellationToken& token) {
  auto context = check_managed_ready(std::move(account), token);
  if (!context) return unexpected(std::move(context.error()));
  // Both engines share one context, so they carry the same user id and account state.
  return session::ManagedSessionContext{
      .transcription = std::make_shared<ManagedTranscriptionProvider>(*context),
      .answers = std::make_shared<ManagedChatProvider>(*context),
  };
}

}  // namespace parlune::account
