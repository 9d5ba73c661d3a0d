/*
 * Runs a session's command loop, finishing each command before it receives the next, so the task's
 * own fields need no lock. Transcript commands feed the prompt memory, the meeting backlog, the
 * database and the event stream. Generate and SolveScreen build a chat request and hand it to an
 * answer job, whose text and outcome arrive as later commands; answer_ grows until CompleteRequest
 * stores it. The session status is shared, so it is read under its lock or changed through
 * update_own_session_status. After the loop, shutdown settles the status and announces the stop,
 * and then finished_token is cancelled.
 */
#include "session/runtime/generation_task.h"

#include <chrono>
#include <deque>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "ai/groq_clients.h"
#include "ai/prompt/answer_prompt_context.h"
#include "ai/prompt/answer_request.h"
#include "ai/prompt/plan_prompt.h"
#include "ai/prompt/prompt_text.h"
#include "assistant/config_store.h"
#include "base/clock.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "db/interviews.h"
#include "db/productivity/meeting_items.h"
#include "db/productivity/session_notes.h"
#include "db/profiles.h"
#include "db/sessions.h"
#include "db/stored_json.h"
#include "interviews/plan_for_session.h"
#include "knowledge/selected_passages.h"
#include "lib/error_conversions.h"
#include "lib/storage_texts.h"
#include "preferences/preferences_store.h"
#include "productivity/meeting_items.h"
#include "profile/token_estimate.h"
#include "records/codec.h"
#include "session/events/session_alerts.h"
#include "session/events/session_publishing.h"
#include "session/memory/meeting_backlog.h"
#include "session/metrics/session_status.h"
#include "session/runtime/answer_job.h"
#include "session/session_texts.h"

namespace parlune::session {

namespace {

using Instant = std::chrono::steady_clock::time_point;
using assistant::AssistantMode;
using secrets::ProviderId;

constexpr std::size_t kMaxPriorExchanges = 6;
constexpr std::uint64_t kPriorExchangeTokens = 801;  // this many estimated tokens or more drop the oldest
constexpr std::uint32_t kSolveMaxTokens = 1500;

// Whole milliseconds since start, held within 32 bits: a start in the future gives 0, and anything
// beyond 4294967295 ms (about 49.7 days) stays at that maximum instead of wrapping.
std::uint32_t ms_since(Instant start) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(ms.count(), 0, std::numeric_limits<std::uint32_t>::max()));
}

const char* answer_label(ProviderId provider) {
  return provider == ProviderId::groq ? texts::kFreeQuotaApiLabel : texts::kMainApiLabel;
}

// Holds one current request at a time. take_up resets its fields, and the handlers that follow
// work on those fields whichever request_id their command carries, so they rely on commands
// arriving in request order.
class GenerationTask {
 public:
  // The parameter is already moved from when the body runs, so everything here is read from c_.
  // These profile values serve until the first Generate, when refresh_context loads the profile
  // again.
  explicit GenerationTask(GenerationTaskContext context) : c_(std::move(context)) {
    context_.config = c_.config;
    context_.candidate_name = c_.profile.name;
    context_.job_title = c_.profile.jobTitle;
    context_.resume = c_.profile.resumeDigest;
    context_.job_description = c_.profile.jobDescription;
    context_.notes = c_.profile.notes;
    context_.custom_instructions = c_.profile.customInstructions;
    context_.reference_documents = "[]";
    model_ = c_.answer_model;
  }

  // Runs once run has returned, and so after shutdown; an exception that unwinds through run also
  // passes here, so a waiter on finished_token is released in both cases.
  ~GenerationTask() { c_.finished_token.cancel(); }

  void run() {
    while (true) {
      auto command = c_.commands.recv(c_.stop_token);
      if (!command) break;
      if (!handle(std::move(command->message))) break;
    }
    shutdown();
  }

 private:
  bool meeting() const { return context_.config.mode == AssistantMode::meeting; }

  void emit(const CopilotEvent& event) {
    if (c_.events.app) (void)emit_copilot_event(*c_.events.app, event);
  }
  void alert(std::string_view text) {
    if (c_.events.app) emit_system_alert(*c_.events.app, text);
  }
  void alert_db(const db::DbError& error) {
    if (c_.events.app) alert(lib::storage_alert_text(*c_.events.app, error));
  }
  // Emits nothing itself: the status is settled and GenerationFailed goes out when a FailRequest
  // command is handled.
  void answer_failed(const std::string& request_id, lib::AppError error) {
    (void)c_.orchestrator.send(SessionCommand::AnswerFailed{request_id, std::move(error)}, c_.stop_token);
  }
  // The spawned job was given this token, so cancelling it reaches the job; the reset then drops
  // the task's own handle. Without a running job nothing happens.
  void cancel_running_job() {
    if (running_job_) running_job_->cancel();
    running_job_.reset();
  }

  // False ends the loop.
  bool handle(GenerationCommand::Message message) {
    // The message belongs to this call and is visited as an lvalue, which lets the handlers take
    // mutable references and move strings or images out of their command.
    return std::visit([this](auto& command) { return on(command); }, message);
  }

  bool on(GenerationCommand::Finish&) {
    c_.stop_token.cancel();
    return false;
  }

  bool on(GenerationCommand::PublishState& command) {
    emit(events::SessionStateChanged{command.state});
    return true;
  }

  bool on(GenerationCommand::RecordTranscript& command) {
    recorded_turns_.insert(command.turn);
    push_memory_turn(context_.memory, command.turn, command.channel, command.text);
    if (c_.sharing)
      c_.sharing->log.log_transcript(command.turn, command.channel == audio::CaptureKind::Mic, command.text);
    // A microphone line leaves the question as it was, so an answer replies to the newest loopback
    // line, or to empty text when none has come yet.
    if (command.channel == audio::CaptureKind::Loopback) last_question_ = command.text;
    if (meeting()) record_in_backlog(command);

    const char* role = command.channel == audio::CaptureKind::Loopback ? "interviewer" : "candidate";
    // The provider label decides which model is stored: the free-quota label gives the fixed Groq
    // name, the local label leaves the model empty, and other labels give the session's
    // transcription model.
    std::optional<std::string> model;
    if (command.provider == texts::kFreeQuotaApiLabel) {
      model = ai::kGroqTranscriptionModel;
    } else if (command.provider != texts::kLocalEngineLabel) {
      model = c_.transcription_model;
    }
    db::NewMessage message{c_.events.session_id, command.turn,   role,         command.text, command.provider,
                           std::move(model),     command.stt_ms, std::nullopt, std::nullopt, base::now_unix_millis()};
    // A failed insert only raises an alert. The transcript event still goes out and the loop goes
    // on.
    if (auto stored = db::insert_message(*c_.db, std::move(message)); !stored) alert_db(stored.error());
    emit(events::TranscriptFinal{base::new_uuid_v4(), command.turn, speaker_role(command.channel), command.text,
                                 command.stt_ms, command.provider});
    return true;
  }

  void record_in_backlog(const GenerationCommand::RecordTranscript& command) {
    // The lock is held just for this reading and is released before the backlog is changed or an
    // alert is sent.
    bool drop_allowed = false;
    {
      auto status = c_.events.status->lock();
      const auto& m = status->metrics;
      // A limit of 0 means unlimited. With a limit of 20 and 20 jobs done, dropping old lines is
      // allowed; with a limit of 0 and 500 jobs it is not, unless generation is switched off.
      drop_allowed = !m.generationEnabled || (m.generationLimit != 0 && m.generationJobs >= m.generationLimit);
    }
    auto appended = summary_backlog_stop(backlog_, command.channel, command.text, drop_allowed, command.turn);
    // A backlog error cancels stop_token, but the caller still stores and emits the line in hand
    // before the loop can end.
    if (!appended) {
      alert(backlog_error_text(appended.error()));
      c_.stop_token.cancel();
    } else if (appended->dropped_old_lines && !trimmed_notice_shown_) {
      // Set once and never cleared, so later trims in the same session pass without another alert.
      trimmed_notice_shown_ = true;
      alert(texts::kBacklogTrimmedAlert);
    }
  }

  bool on(GenerationCommand::CorrectTranscript& command) {
    replace_memory_turn(context_.memory, command.turn, command.text);
    if (c_.sharing) c_.sharing->log.correct_logged_transcript(command.turn, command.text);
    // Earlier exchanges may quote or answer the old wording, so the whole history goes and the
    // next prompt starts without it.
    context_.history.clear();
    if (meeting()) {
      // An error here ends the handler before the stored message is touched and before
      // TranscriptCorrected is emitted.
      if (auto applied = apply_memory_correction(backlog_, command.turn, command.text); !applied) {
        alert(backlog_error_text(applied.error()));
        return true;
      }
    }
    // A turn without a stored message is no error: there is no row to correct, and the event is
    // still emitted. Database errors are likewise only alerted.
    auto found = db::find_turn_message(*c_.db, c_.events.session_id, command.turn);
    if (!found) {
      alert_db(found.error());
    } else if (*found) {
      if (auto corrected = db::correct_transcript(*c_.db, c_.events.session_id, **found, command.text); !corrected) {
        alert_db(corrected.error());
      }
    }
    emit(events::TranscriptCorrected{command.turn, command.text});
    return true;
  }

  // Makes a request the current one. It must run before anything that can fail, because the
  // failure path and the latency figures read the fields set here.
  void take_up(const std::string& request_id, std::uint32_t turn, std::optional<Instant> captured_at) {
    update_own_session_status(c_.events, [&](SessionStatus& status) {
      status.current_request_id = request_id;
      status.metrics.generationPhase = GenerationPhase::waiting;
    });
    message_turn_ = turn;
    // The old job has to be cancelled before its token is replaced; afterwards this task would
    // hold no handle to stop it with.
    cancel_running_job();
    running_job_ = c_.stop_token.child();
    answer_.clear();
    delta_seq_ = 0;
    first_token_ms_.reset();
    taken_up_ = std::chrono::steady_clock::now();
    // Two starting points are kept: taken_up_ is now, while request_start_ goes back to the
    // capture time when one is given and otherwise equals taken_up_.
    request_start_ = captured_at.value_or(taken_up_);
  }

  // Profile and plan texts of the configuration in force; an error fails the request.
  std::optional<lib::AppError> refresh_context(const assistant::AssistantConfig& config) {
    // Both comparisons need the previous configuration still held in context_, so they come before
    // fill_answer_context receives the new one. A changed profile drops memory and history;
    // changed knowledge drops the history alone.
    if (config.profileId != context_.config.profileId) {
      context_.memory = MeetingMemory{};
      context_.history.clear();
      c_.sharing.reset();  // a session whose profile changed is not shared
    }
    // No chosen profile means the general one. A profile missing from the database becomes an
    // empty Profile below, and only a storage error fails the request.
    auto profile = db::get_profile(*c_.db, config.profileId.value_or(std::string(profile::kGeneralProfileId)));
    if (!profile) return lib::map_storage_error(std::move(profile.error()));
    if (config.knowledgeIds != context_.config.knowledgeIds) context_.history.clear();
    ai::fill_answer_context(context_, config, profile->value_or(profile::Profile{}));
    // Cleared ahead of the returns below, so that a plan removed from the configuration leaves no
    // text from an earlier request.
    context_.plan_context.clear();
    if (!config.interviewPlanId) return std::nullopt;
    return apply_plan(config);
  }

  std::optional<lib::AppError> apply_plan(const assistant::AssistantConfig& config) {
    auto plan = interviews::load_plan_for_session(*c_.db, *config.interviewPlanId, config.profileId);
    if (!plan) return plan.error();
    // A plan without a mode counts as an interview plan. A mismatch skips the plan without
    // failing: such a plan in a meeting session returns here, with plan_context still empty.
    if (plan->sessionMode.value_or(AssistantMode::interview) != config.mode) return std::nullopt;
    const bool interview = config.mode == AssistantMode::interview || config.mode == AssistantMode::technical;
    if (interview) {
      // The plan's position and vacancy replace the profile's values, which is why this has to
      // follow fill_answer_context.
      context_.job_title = plan->position;
      context_.job_description = plan->vacancy;
    }
    std::optional<interviews::CompanyProfile> company;
    if (plan->companyId) {
      auto found = db::get_company(*c_.db, *plan->companyId);
      if (!found) return lib::map_storage_error(std::move(found.error()));
      company = std::move(*found);
    }
    const std::string text = ai::plan_prompt_text(*plan, interview, company);
    context_.plan_context = std::move(text);
    return std::nullopt;
  }

  // Most failures are sent through answer_failed and keep the loop alive for the next command;
  // unreadable preferences stop the session instead.
  bool on(GenerationCommand::Generate& command) {
    const auto& id = command.request_id;
    take_up(id, command.turn, command.captured_at);
    vision_ = false;
    auto config = assistant::load_assistant_config(*c_.db, *c_.events.app);
    if (!config) return answer_failed(id, std::move(config.error())), true;
    if (auto failed = refresh_context(*config)) return answer_failed(id, std::move(*failed)), true;

    auto preferences = preferences::load_app_preferences(*c_.db);
    if (!preferences) {
      alert(lib::app_error_text(preferences.error()));
      c_.stop_token.cancel();
      running_job_.reset();
      return false;
    }
    provider_ = preferences->answerProvider;
    model_ = provider_ == ProviderId::groq ? ai::kGroqChatModel : c_.answer_model;
    const auto& chat = provider_ == ProviderId::groq ? c_.models.groq : c_.models.openai;
    // The key is read beside the retrieval and the prompt's building, not after them.
    auto authorization = chat ? chat->start_authorization() : std::nullopt;

    // A copy, because last_question_ can change while the answer streams; the history must pair
    // the answer with the question it was made for.
    question_ = last_question_;
    std::string request_text = question_;
    if (meeting()) {
      // In a meeting the request is the backlog's text rather than the last question. newest_line
      // is kept so that the finished answer can be filed against the lines it covered.
      auto summary = previous_summary_block(backlog_);
      request_text = std::move(summary.text);
      summary_line_ = summary.newest_line;
    }

    // Only the search text is cut to kQueryChars; the prompt below still gets the whole
    // request_text.
    auto passages = knowledge::retrieve_selected_passages(*c_.db, config->profileId, config->knowledgeIds,
                                                          base::first_chars(request_text, knowledge::kQueryChars));
    if (!passages) return answer_failed(id, std::move(passages.error())), true;
    passages_ = std::move(*passages);
    context_.reference_documents = records::to_json_text(passages_);

    // False is handled as a reached limit. The check follows loading and retrieval, so a request
    // that fails in those steps never gets this far.
    if (!emit_session_metrics(c_.events, config->generationLimit)) {
      alert(texts::kAnswerLimitAlert);
      return answer_failed(id, lib::pipeline_error(texts::kAnswerLimitAlert)), true;
    }

    // As JSON data: "<", ">" and "&" escaped, so steering cannot close a prompt tag.
    const std::string steering =
        command.steering ? kSteeringLead + ai::prompt_json(nlohmann::json(*command.steering)) : std::string();
    ai::ChatRequest request = ai::build_answer_request(context_, request_text, steering);
    request.model = model_;
    request.authorization = std::move(authorization);

    spawn_answer_job(AnswerJob{c_.events, std::move(request), id, chat, *running_job_, c_.orchestrator});
    // Emitting after the spawn still keeps the order: TokenDelta comes from this task's
    // ForwardDelta handler, which cannot run until this one returns.
    emit(events::GenerationStarted{id, command.turn, GenerationMode::teleprompter, answer_label(provider_), model_,
                                   false});
    emit(events::KnowledgeRetrieved{id, passages_});
    return true;
  }

  // Sends the image with its own instructions and a fixed prompt. The configuration is loaded for
  // its limit alone, so context_ is not refreshed, and neither memory nor history goes into the
  // request.
  bool on(GenerationCommand::SolveScreen& command) {
    const auto& id = command.request_id;
    take_up(id, command.turn, std::nullopt);
    // Set before the first early return, since end_request reads it to decide whether to release
    // screen_solve_in_flight.
    vision_ = true;
    provider_ = ProviderId::openAi;
    model_ = c_.vision_model;
    auto config = assistant::load_assistant_config(*c_.db, *c_.events.app);
    if (!config) return answer_failed(id, std::move(config.error())), true;
    if (!emit_session_metrics(c_.events, config->generationLimit)) {
      alert(texts::kSolveLimitAlert);
      return answer_failed(id, lib::pipeline_error(texts::kSolveLimitAlert)), true;
    }
    ai::ChatRequest request;
    request.instructions = std::move(command.system_prompt);
    request.messages.push_back(ai::ChatMessage{"user", kSolvePrompt});
    request.images.push_back(std::move(command.image));
    request.model = model_;
    request.reasoning_effort = "low";
    request.max_output_tokens = kSolveMaxTokens;
    spawn_answer_job(AnswerJob{c_.events, std::move(request), id, c_.models.vision, *running_job_, c_.orchestrator});
    emit(events::GenerationStarted{id, command.turn, GenerationMode::vision, "OpenAI", model_, false});
    return true;
  }

  bool on(GenerationCommand::ForwardDelta& command) {
    if (!command.text.empty()) {
      // Latency is taken at the first non-empty text only. With speech captured at 0 ms, the
      // request taken up at 1200 and text at 2000, first_token_ms_ is 2000 and ttft is 800.
      if (!first_token_ms_) {
        first_token_ms_ = ms_since(request_start_);
        const std::uint32_t ttft = ms_since(taken_up_);
        const bool with_total =
            context_.config.mode == AssistantMode::interview || context_.config.mode == AssistantMode::technical;
        const std::optional<std::uint32_t> total = with_total ? first_token_ms_ : std::nullopt;
        update_own_session_status(c_.events,
                                  [&](SessionStatus& status) { record_answer_latency(status, ttft, total); });
      }
      answer_ += command.text;
    }
    // Empty deltas are numbered too; take_up resets the counter, so the first delta of a request
    // has number 1.
    ++delta_seq_;
    emit(events::TokenDelta{command.request_id, delta_seq_, std::move(command.text)});
    return true;
  }

  void settle_idle(const std::string& request_id) {
    update_own_session_status(
        c_.events, [&](SessionStatus& status) { settle_generation_phase(status, request_id, GenerationPhase::idle); });
  }

  bool on(GenerationCommand::CompleteRequest& command) {
    settle_idle(command.request_id);
    if (vision_) {
      c_.screen_solve_in_flight->exchange(false);
    } else if (meeting()) {
      // Files the script block with the line noted at Generate, not with the newest one, as more
      // lines may have been recorded while the answer streamed.
      previous_answer_block(backlog_, summary_line_, ai::extract_script_block(answer_));
    } else {
      context_.history.push_back(ai::PriorExchange{question_, ai::extract_script_block(answer_).value_or("")});
      auto tokens = [&] {
        std::uint64_t sum = 0;
        for (const auto& exchange : context_.history) {
          sum += profile::estimate_tokens(exchange.question) + profile::estimate_tokens(exchange.answer);
        }
        return sum;
      };
      // Drops from the oldest end until both bounds hold. Seven short exchanges shrink to six; two
      // of 500 tokens each total 1000, so one goes. A single exchange of 801 tokens is dropped as
      // well, which is why emptiness is tested first.
      while (!context_.history.empty() &&
             (context_.history.size() > kMaxPriorExchanges || tokens() >= kPriorExchangeTokens)) {
        context_.history.pop_front();
      }
    }
    const std::uint32_t total_ms = ms_since(request_start_);
    // Measured from request_start_, unlike the ttft given to the status. An answer that brought no
    // text has no first token, so both figures are then equal.
    const std::uint32_t ttft_ms = first_token_ms_.value_or(total_ms);
    db::NewMessage message{c_.events.session_id,
                           message_turn_,
                           vision_ ? "vision" : "assistant",
                           answer_,
                           answer_label(provider_),
                           model_,
                           std::nullopt,
                           ttft_ms,
                           total_ms,
                           base::now_unix_millis()};
    auto stored = db::insert_message(*c_.db, std::move(message));
    if (!stored) alert_db(stored.error());
    // The sources need the stored message's id, so they are saved only when the insert succeeded
    // and returned one; meeting items wait for the same condition.
    if (stored && *stored) {
      if (auto saved = db::save_answer_sources(*c_.db, **stored, db::to_stored_json(passages_)); !saved) {
        alert_db(saved.error());
      }
      if (meeting()) {
        for (auto& item : productivity::parse_meeting_items(answer_, c_.events.session_id, recorded_turns_)) {
          if (auto saved = db::save_meeting_items(*c_.db, std::move(item), true); !saved) alert_db(saved.error());
        }
      }
    }
    emit(events::GenerationCompleted{command.request_id, ttft_ms, total_ms});
    return true;
  }

  // Shared ending for cancelled and failed requests; the status and the solve flag are settled
  // before the caller emits its event.
  void end_request(const std::string& request_id) {
    settle_idle(request_id);
    if (vision_) c_.screen_solve_in_flight->exchange(false);
    cancel_running_job();
  }

  bool on(GenerationCommand::CancelRequest& command) {
    end_request(command.request_id);
    emit(events::GenerationCancelled{command.request_id, command.reason});
    return true;
  }

  bool on(GenerationCommand::FailRequest& command) {
    end_request(command.request_id);
    emit(events::GenerationFailed{command.request_id, std::move(command.error)});
    return true;
  }

  bool on(GenerationCommand::ReportModelSwitch& command) {
    // Keeps the model that really answered, so CompleteRequest stores that name instead of the
    // requested one.
    model_ = command.used_model;
    emit(events::ProviderSwitched{vision_ ? ProviderLayer::vision : ProviderLayer::llm, command.requested_model,
                                  command.used_model, texts::kModelSwitchReason});
    return true;
  }

  // Reached however the loop ends, possibly with a request under way. The job is cancelled first,
  // then the status is brought to rest, so the stopped event finds no current request.
  void shutdown() {
    cancel_running_job();
    c_.screen_solve_in_flight->exchange(false);
    update_own_session_status(c_.events, [](SessionStatus& status) {
      status.current_request_id.reset();
      auto& m = status.metrics;
      m.paused = m.transcribing = m.modelLoading = m.backpressurePaused = m.backpressureReady = m.finalizing = false;
      m.queuedAudioMs = 0;
      m.generationPhase = GenerationPhase::idle;
    });
    emit(events::SessionStateChanged{SessionState::stopped});
    // Comes last because it moves the log away. A session whose profile changed has no sharing
    // left here, and an empty share function is skipped.
    if (c_.sharing && c_.sharing->share) c_.sharing->share(std::move(c_.sharing->log));
  }

  GenerationTaskContext c_;
  ai::AnswerPromptContext context_;
  MeetingBacklog backlog_;
  std::vector<knowledge::RetrievedPassage> passages_;
  // Turns recorded as final transcripts in this session; parse_meeting_items receives them along
  // with the answer.
  productivity::TurnNumbers recorded_turns_;
  std::string last_question_;
  std::string question_;
  std::string answer_;
  std::optional<rt::CancellationToken> running_job_;
  std::uint32_t delta_seq_ = 0;
  Instant request_start_ = std::chrono::steady_clock::now();
  // Initialised from request_start_, so it must stay declared after it.
  Instant taken_up_ = request_start_;
  // Empty until the current request brings its first non-empty text.
  std::optional<std::uint32_t> first_token_ms_;
  std::uint32_t message_turn_ = 0;
  bool vision_ = false;
  ProviderId provider_ = ProviderId::openAi;
  std::string model_;
  bool trimmed_notice_shown_ = false;
  std::uint64_t summary_line_ = 0;
};

}  // namespace

void generation_task(GenerationTaskContext context) { GenerationTask(std::move(context)).run(); }

}  // namespace parlune::session
