/*
 * Turns one interview question into speech for the practice window. The window, the engine in use
 * and the input are checked in that order before a practice job is begun. The synthesis then races
 * against the job's cancel signal and a time limit. A lost race and a failed synthesis both become
 * provider errors mapped to application errors, while a win hands over the audio bytes.
 */
#include "practice/voice_command.h"

#include "ai/practice_voice/question_audio.h"
#include "base/unicode_text.h"
#include "engines/practice_engines.h"
#include "lib/error_conversions.h"
#include "practice/practice_rules.h"
#include "rt/deadline.h"

namespace parlune::practice {

Result<platform::BinaryResult, lib::AppError> practice_voice(const platform::CallingWindow& window,
                                                             const std::string& language, const std::string& question,
                                                             const PracticeAiContext& context,
                                                             std::chrono::steady_clock::duration limit) {
  if (auto allowed = ensure_practice_window(window.label); !allowed) return unexpected(allowed.error());
  auto managed = engines::practice_uses_managed_service(context.db, context.app);
  if (!managed) return unexpected(std::move(managed.error()));
  if (*managed) return unexpected(lib::practice_error("unavailable"));
  if (!is_practice_language(language) || !valid_practice_question(question)) {
    return unexpected(lib::practice_error("invalid"));
  }
  // Begun after the checks, so a refused request never takes up a job. The guard has to live
  // through the race, which listens to its job's cancel signal.
  auto guard = begin_practice_job(context.work);
  if (!guard) return unexpected(std::move(guard.error()));

  // The job owns its clients: when it loses the race it may end after this call.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The limit is used twice, as the length of the race and as a fixed moment given to the
  // synthesis. Everything the lambda needs is captured by value; the trimmed text gets its own
  // string because a view into question could dangle once this call has returned.
  auto raced = rt::race_deadline(
      guard->job().cancel, limit,
      [http = context.groq.speech_http(), credentials = context.groq.credentials(), language,
       trimmed = std::string(base::trim_unicode_space(question)), deadline](rt::CancellationToken token) {
        return ai::practice_voice::synthesize_question_audio(*http, *credentials, language, trimmed, deadline, token);
      });
  // There are two separate failures: here the race was lost, below the synthesis finished in time
  // but with an error of its own.
  if (auto* loss = std::get_if<rt::RaceLoss>(&raced)) {
    return unexpected(lib::map_provider_error(*loss == rt::RaceLoss::Cancelled ? ai::ProviderError::cancelled()
                                                                               : ai::ProviderError::timeout()));
  }
  auto& wav = std::get<0>(raced);
  if (!wav) return unexpected(lib::map_provider_error(std::move(wav.error())));
  return platform::BinaryResult{std::move(*wav)};
}

void register_practice_voice_command(lib::CommandRegistry& commands) {
  // The limit is not passed on, so calls from the page run with kVoiceLimit.
  commands.add(
      "practice_voice",
      [](const platform::CallingWindow& window, const std::string& language, const std::string& question,
         lib::AppHandle& app) {
        return with_practice_context(
            app, [&](const PracticeAiContext& context) { return practice_voice(window, language, question, context); });
      },
      lib::calling_window, lib::arg<std::string>("language"), lib::arg<std::string>("question"), lib::app_handle);
}

}  // namespace parlune::practice
