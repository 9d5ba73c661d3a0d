/*
 * Decides, one command at a time, when to ask for an answer or a meeting summary, and sends the
 * resulting work to the generation channel. in_flight_ holds the id of the running request; deltas
 * and outcomes with another id are ignored, which makes late messages of cancelled requests
 * harmless. Outside meetings, a system-audio utterance may start an answer. In a meeting, lines
 * accumulate and summary_pending_ marks text still to be summarised, until enough bytes, a tick or
 * a request starts the summary. After TranscriptionFinished, the remaining summary is completed
 * before Finish is sent.
 */
#include "session/orchestrator/answer_orchestrator.h"

#include "base/thread_name.h"
#include "base/unicode_text.h"
#include "base/uuid.h"
#include "session/session_texts.h"

namespace parlune::session {

using assistant::AnswerMode;
using assistant::AssistantMode;
using audio::CaptureKind;

namespace {

// A mode not listed here falls to false, so a new mode must be added to be answered this way.
bool answers_every_utterance(AssistantMode mode) {
  switch (mode) {
    case AssistantMode::translate:
    case AssistantMode::sales:
    case AssistantMode::client:
    case AssistantMode::presentation:
    case AssistantMode::support:
    case AssistantMode::casual: return true;
    default: return false;
  }
}

}  // namespace

// next_tick_ starts at the current time, so the first pass of the loop yields a Tick. The
// configuration is applied last because it reads generation_enabled_.
AnswerOrchestrator::AnswerOrchestrator(OrchestratorSetup setup)
    : generation_(std::move(setup.generation)),
      session_(std::move(setup.session)),
      clock_(setup.clock),
      on_speech_onset_(std::move(setup.on_speech_onset)),
      next_tick_(setup.clock.now()),
      last_summary_start_(setup.clock.now()),
      generation_enabled_(setup.generation_enabled) {
  apply_config(setup.config);
}

void AnswerOrchestrator::run(SessionCommandReceiver& inbox) {
  while (auto input = orchestrator_next_input(inbox)) orchestrator_run(std::move(*input));
}

std::optional<SessionCommand> AnswerOrchestrator::orchestrator_next_input(SessionCommandReceiver& inbox) {
  while (!session_.is_cancelled()) {
    const Instant now = clock_.now();
    // A due tick goes ahead of the inbox, so a steady flow of commands cannot hold it back.
    if (now >= next_tick_) {
      next_tick_ += kTickPeriod;
      if (next_tick_ <= now) next_tick_ = now + kTickPeriod;  // missed ticks are skipped, not replayed
      return SessionCommand::Tick{};
    }
    // The time left is measured on clock_ and then added to steady_clock, whose time points recv
    // takes as its deadline.
    auto received = inbox.recv(&session_, std::chrono::steady_clock::now() + (next_tick_ - now));
    if (received) return std::move(*received);
    // A timeout only means that a tick is due; any other error ends the loop.
    if (received.error() != rt::RecvError::Timeout) return std::nullopt;
  }
  return std::nullopt;
}

void AnswerOrchestrator::orchestrator_run(SessionCommand command) {
  // The handlers get a mutable reference, which lets them move strings and images out of the
  // command.
  std::visit([this](auto& message) { on(message); }, command.message);
}

void AnswerOrchestrator::send_generation_request(GenerationCommand command) {
  // A closed generation channel drops the command; a cancelled session drops
  // everything, since the task is ending.
  if (!generation_ || session_.is_cancelled()) return;
  (void)generation_->send(std::move(command), &session_);
}

void AnswerOrchestrator::set_state(SessionState state) {
  if (state == state_) return;
  state_ = state;
  send_generation_request(GenerationCommand::PublishState{state});
}

// Overwrites the previous settings, so a caller that compares old with new must do so first, as
// UpdateConfig does.
void AnswerOrchestrator::apply_config(const assistant::AssistantConfig& config) {
  manual_ = config.answerMode == AnswerMode::manual;
  pending_.auto_answer = generation_enabled_ && !manual_;
  translations_ = config.translations;
  meeting_ = config.mode == AssistantMode::meeting;
  pending_.answer_every_utterance = answers_every_utterance(config.mode);
}

void AnswerOrchestrator::cancel_running_request(CancelReason reason) {
  if (!in_flight_) return;
  std::string id = std::move(*in_flight_);
  in_flight_.reset();
  // The cancelled summary covered text that still needs one, so the meeting is marked again.
  if (meeting_) summary_pending_ = true;
  send_generation_request(GenerationCommand::CancelRequest{std::move(id), reason});
}

// In a meeting this asks for a summary instead, and the steering text is not used.
void AnswerOrchestrator::request_answer(std::optional<std::string> steering) {
  if (!generation_enabled_ || finishing_) return;
  if (meeting_) {
    request_meeting_summary();
    return;
  }
  if (state_ == SessionState::stopped) return;
  // Obtained before the cancel: if no id is given, the running answer goes on undisturbed.
  auto request = new_request_id(pending_);
  if (!request) return;
  cancel_running_request(CancelReason::userCancel);
  // Copied before the id is moved into the command below.
  in_flight_ = request->request_id;
  pending_.answered = true;
  set_state(SessionState::generating);
  send_generation_request(GenerationCommand::Generate{std::move(request->request_id), std::move(steering),
                                                      capture_instant_, pending_.turn});
}

void AnswerOrchestrator::request_meeting_summary() {
  // One summary runs at a time, and none starts without new text. A call refused here leaves the
  // flag and the byte count as they were.
  if (state_ == SessionState::stopped || !generation_enabled_ || !summary_pending_ || in_flight_) return;
  // Cleared at the start, not on completion, so a line that arrives while the summary runs sets it
  // again and is not missed.
  summary_pending_ = false;
  bytes_since_summary_ = 0;
  last_summary_start_ = clock_.now();
  in_flight_ = base::new_uuid_v4();
  set_state(SessionState::generating);
  send_generation_request(GenerationCommand::Generate{*in_flight_, std::nullopt, std::nullopt, line_count_});
}

void AnswerOrchestrator::finish_meeting_summaries() {
  set_state(SessionState::stopped);
  send_generation_request(GenerationCommand::Finish{});
}

// A finishing meeting whose request was cancelled by a settings change would
// otherwise wait for an outcome that never comes: it goes on as when the
// transcription finished.
void AnswerOrchestrator::continue_finishing() {
  // With a request still running, its outcome handler takes the finishing on from here.
  if (!finishing_ || in_flight_) return;
  if (summary_pending_ && generation_enabled_) {
    request_meeting_summary();
  } else {
    finish_meeting_summaries();
  }
}

void AnswerOrchestrator::handle_final_transcript(const std::string& text, CaptureKind channel) {
  if (state_ == SessionState::stopped || base::trim_unicode_space(text).empty()) return;

  if (meeting_) {
    // In a meeting the line number serves as the turn number, and on(Correct) compares against it.
    ++line_count_;
    if (channel == CaptureKind::Loopback) {
      has_system_audio_line_ = true;
      last_system_audio_line_ = line_count_;
    }
    summary_pending_ = true;
    bytes_since_summary_ += text.size();
    send_generation_request(GenerationCommand::RecordTranscript{text, provider_label_, line_count_, stt_ms_, channel});
    if (!in_flight_) set_state(SessionState::listening);
    // Pausing and manual mode hold back only the automatic start; the bytes keep counting, so the
    // first line after the hold can trigger it.
    if (bytes_since_summary_ >= kMeetingSummaryBytes && !paused_ && !manual_) request_meeting_summary();
    return;
  }

  if (channel == CaptureKind::Mic) {
    // The user's own speech is remembered but never starts a turn or an answer.
    send_generation_request(
        GenerationCommand::RecordTranscript{text, provider_label_, pending_.turn, stt_ms_, channel});
    return;
  }

  set_state(SessionState::transcribing);
  // The current time stands in when the transcript came without a capture time.
  UtteranceCheck check = utterance_end_check(pending_, text, capture_instant_.value_or(clock_.now()));
  if (check.request_id) {
    // The old answer is cancelled first, then the transcript is recorded, then the new answer is
    // requested, so the channel receives the utterance before the request that concerns it.
    cancel_running_request(CancelReason::newSpeech);
    send_generation_request(
        GenerationCommand::RecordTranscript{check.text, provider_label_, check.turn, stt_ms_, channel});
    in_flight_ = *check.request_id;
    pending_.answered = true;
    set_state(SessionState::generating);
    send_generation_request(
        GenerationCommand::Generate{std::move(*check.request_id), std::nullopt, capture_instant_, check.turn});
  } else {
    send_generation_request(
        GenerationCommand::RecordTranscript{std::move(check.text), provider_label_, check.turn, stt_ms_, channel});
    set_state(SessionState::listening);
  }
}

void AnswerOrchestrator::on(SessionCommand::UpdateConfig& command) {
  const auto& config = command.config;
  // Worked out against the old settings, which apply_config replaces below. Other changes, such as
  // leaving manual mode, let a running request finish.
  const bool translations_off = translations_ && !config.translations;
  const bool became_manual = !manual_ && config.answerMode == AnswerMode::manual;
  const bool cancel = in_flight_ && (translations_off || became_manual);
  if (cancel) {
    cancel_running_request(CancelReason::userCancel);
    set_state(SessionState::listening);
    if (meeting_) summary_pending_ = true;
  }
  apply_config(config);
  if (cancel) continue_finishing();
}

void AnswerOrchestrator::on(SessionCommand::Start&) {
  set_state(SessionState::arming);
  set_state(SessionState::listening);
}

void AnswerOrchestrator::on(SessionCommand::Stop&) {
  // Cancelled before the state changes, so the cancellation goes out ahead of the stopped state.
  cancel_running_request(CancelReason::sessionStopped);
  set_state(SessionState::stopped);
}

void AnswerOrchestrator::on(SessionCommand::SetPaused& command) { paused_ = command.paused; }

void AnswerOrchestrator::on(SessionCommand::SetGenerationEnabled& command) {
  generation_enabled_ = command.enabled;
  pending_.auto_answer = generation_enabled_ && !manual_;
  // Enabling starts nothing by itself; the next utterance, tick or request does.
  if (command.enabled) return;
  cancel_running_request(CancelReason::userCancel);
  if (state_ != SessionState::stopped) set_state(SessionState::listening);
  continue_finishing();
}

void AnswerOrchestrator::on(SessionCommand::SpeechStarted& command) {
  if (state_ == SessionState::stopped || paused_) return;
  // Runs for speech on either channel, ahead of the meeting and channel checks.
  if (on_speech_onset_) on_speech_onset_();
  if (meeting_) {
    // A summary keeps running while people talk, so the generating state stays in place.
    if (!in_flight_) set_state(SessionState::capturing);
    return;
  }
  // Speech on the user's microphone never cancels an answer.
  if (command.channel != CaptureKind::Loopback) return;
  // While arming, capturing or transcribing, new speech leaves the state alone.
  if (state_ == SessionState::listening || state_ == SessionState::showing) {
    set_state(SessionState::capturing);
  } else if (state_ == SessionState::generating) {
    cancel_running_request(CancelReason::newSpeech);
    set_state(SessionState::capturing);
  }
}

void AnswerOrchestrator::on(SessionCommand::AnswerDelta& command) {
  // An empty in_flight_ equals no id, so text that arrives after a cancellation is dropped here.
  if (in_flight_ != command.request_id) return;
  send_generation_request(GenerationCommand::ForwardDelta{std::move(command.request_id), std::move(command.text)});
}

void AnswerOrchestrator::on(SessionCommand::AnswerCompleted& command) {
  if (in_flight_ != command.request_id) return;
  in_flight_.reset();
  set_state(SessionState::showing);
  send_generation_request(GenerationCommand::CompleteRequest{std::move(command.request_id)});
  if (!finishing_) return;
  // Lines that came in during the last summary get one more before the meeting ends.
  if (summary_pending_) {
    request_meeting_summary();
  } else {
    finish_meeting_summaries();
  }
}

void AnswerOrchestrator::on(SessionCommand::AnswerFailed& command) {
  if (in_flight_ != command.request_id) return;
  in_flight_.reset();
  send_generation_request(GenerationCommand::FailRequest{std::move(command.request_id), std::move(command.error)});
  set_state(SessionState::listening);
  // The text stays due, so a later tick or line can try again.
  if (meeting_) summary_pending_ = true;
  // A finishing meeting ends after a failure instead of retrying, so repeated failures cannot keep
  // it open.
  if (finishing_) finish_meeting_summaries();
}

void AnswerOrchestrator::on(SessionCommand::CancelGeneration&) {
  // Set even when no request is running, so the next tick past the interval can start a summary
  // again.
  if (meeting_) summary_pending_ = true;
  cancel_running_request(CancelReason::userCancel);
  if (state_ != SessionState::stopped) set_state(SessionState::listening);
  if (finishing_) finish_meeting_summaries();
}

void AnswerOrchestrator::on(SessionCommand::ModelSwitched& command) {
  if (in_flight_ != command.request_id) return;
  send_generation_request(
      GenerationCommand::ReportModelSwitch{std::move(command.requested_model), std::move(command.used_model)});
}

void AnswerOrchestrator::on(SessionCommand::ScreenSolve& command) {
  if (state_ == SessionState::stopped || !generation_enabled_) return;  // the claim clears the flag
  // Reached only once the solve is accepted; the return above leaves the claim unreleased.
  command.claim.release();
  cancel_running_request(CancelReason::userCancel);
  in_flight_ = command.request_id;
  pending_.answered = true;
  set_state(SessionState::generating);
  send_generation_request(GenerationCommand::SolveScreen{std::move(command.request_id), std::move(command.image),
                                                         std::move(command.system_prompt), pending_.turn});
}

void AnswerOrchestrator::on(SessionCommand::ForceAnswer&) { request_answer(std::nullopt); }

void AnswerOrchestrator::on(SessionCommand::Steer& command) {
  // The expected turn guards against steering a newer utterance: a direction meant for turn 4 is
  // refused once turn 5 is pending. Each path through this handler sends one reply.
  const bool accepted = state_ != SessionState::stopped && !finishing_ && generation_enabled_ && !meeting_ &&
                        !base::trim_unicode_space(command.direction).empty() &&
                        command.direction.size() <= kSteerMaxBytes &&
                        (!command.expected_turn || *command.expected_turn == pending_.turn);
  if (!accepted) {
    command.reply.send(unexpected(lib::refusal(texts::kSteerRefused)));
    return;
  }
  if (!pending_.text) {
    command.reply.send(unexpected(lib::refusal(texts::kNoUtterance)));
    return;
  }
  request_answer(std::move(command.direction));
  command.reply.send({});
}

void AnswerOrchestrator::on(SessionCommand::Correct& command) {
  std::optional<std::uint32_t> reference_turn;
  if (!meeting_) {
    reference_turn = pending_.turn;
  } else if (has_system_audio_line_) {
    reference_turn = last_system_audio_line_;
  }
  const bool accepted = state_ != SessionState::stopped && !finishing_ &&
                        !base::trim_unicode_space(command.text).empty() && command.text.size() <= kCorrectionMaxBytes &&
                        reference_turn && command.turn_seq == *reference_turn;
  if (!accepted) {
    command.reply.send(unexpected(lib::refusal(texts::kCorrectionRefused)));
    return;
  }
  // Kept apart from the checks above because it changes the pending utterance, which must happen
  // only after they have passed.
  if (!meeting_ && !set_pending_utterance(pending_, command.text)) {
    command.reply.send(unexpected(lib::refusal(texts::kNothingToCorrect)));
    return;
  }
  // The running request was built on the old text, so it is cancelled before the correction is
  // sent.
  cancel_running_request(CancelReason::userCancel);
  set_state(SessionState::listening);
  send_generation_request(GenerationCommand::CorrectTranscript{command.text, command.turn_seq});
  // Marked even with no request running, since a finished summary may contain the uncorrected
  // text.
  if (meeting_) summary_pending_ = true;
  command.reply.send({});
}

void AnswerOrchestrator::on(SessionCommand::Tick&) {
  if (!meeting_ || paused_ || manual_) return;
  // Counted from the last summary's start, or from construction before the first. A call with
  // nothing pending does not reset that time, so after a long quiet spell the next line is
  // summarised at the following tick.
  if (clock_.now() - last_summary_start_ >= kMeetingSummaryInterval) request_meeting_summary();
}

void AnswerOrchestrator::on(SessionCommand::TranscriptionFinished&) {
  if (!meeting_ || state_ == SessionState::stopped) return;
  // Must be set first, as continue_finishing returns at once without it. From here on, new
  // answers, steering and corrections are refused.
  finishing_ = true;
  continue_finishing();
}

void AnswerOrchestrator::on(SessionCommand::FinalTranscript& command) {
  // Stored before the transcript is handled, which reads all three; the capture time also stays
  // for a later request_answer.
  provider_label_ = std::move(command.provider);
  stt_ms_ = command.stt_ms;
  capture_instant_ = command.captured_at;
  handle_final_transcript(command.text, command.channel);
}

// The thread owns both the orchestrator and the inbox. The inbox is closed once run returns,
// whether through cancellation or a receive error.
std::jthread spawn_orchestrator(AnswerOrchestrator orchestrator, SessionCommandReceiver inbox) {
  return std::jthread([orchestrator = std::move(orchestrator), inbox = std::move(inbox)]() mutable {
    base::name_current_thread("parlune-orch");
    orchestrator.run(inbox);
    inbox.close();
  });
}

}  // namespace parlune::session
