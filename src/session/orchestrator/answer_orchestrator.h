// The one task of a live session that decides when an answer, a meeting summary
// or a screen solution is requested, and that owns the session's turn model. It
// takes SessionCommands one at a time from its inbox and never calls a model:
// every decision goes out as a GenerationCommand to the generation task.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "assistant/assistant_config_record.h"
#include "rt/cancellation_token.h"
#include "rt/clock.h"
#include "session/cancel_reason_record.h"
#include "session/generation_command.h"
#include "session/orchestrator/pending_utterance.h"
#include "session/session_command.h"
#include "session/session_state_record.h"

namespace parlune::session {

inline constexpr std::chrono::seconds kTickPeriod{1};
inline constexpr std::chrono::seconds kMeetingSummaryInterval{120};
inline constexpr std::uint64_t kMeetingSummaryBytes = 16000;
inline constexpr std::size_t kSteerMaxBytes = 1200;
inline constexpr std::size_t kCorrectionMaxBytes = 16000;

struct OrchestratorSetup {
  std::optional<GenerationCommandSender> generation;  // none: decisions are dropped
  assistant::AssistantConfig config;                  // the session's configuration at start
  bool generation_enabled = false;                    // an answer engine is usable
  rt::CancellationToken session;                      // cancelling it ends the orchestrator at once
  const rt::Clock& clock;
  // Called at each speech onset the session listens to, before the turn
  // model sees it: the lead the question's requests have. Must not block.
  std::function<void()> on_speech_onset{};
};

class AnswerOrchestrator {
 public:
  explicit AnswerOrchestrator(OrchestratorSetup setup);

  // The task loop: handles commands and the one-second Tick (the first at once)
  // in arrival order until the inbox closes or the session is cancelled.
  void run(SessionCommandReceiver& inbox);

  // The next command or the due Tick, whichever comes first; nothing once the
  // inbox is closed or the session cancelled.
  std::optional<SessionCommand> orchestrator_next_input(SessionCommandReceiver& inbox);

  // Handles one command completely, including waiting for room on the
  // generation channel.
  void orchestrator_run(SessionCommand command);

  SessionState state() const { return state_; }
  const PendingUtterance& pending() const { return pending_; }
  const std::optional<std::string>& in_flight_request() const { return in_flight_; }

 private:
  void send_generation_request(GenerationCommand command);
  void set_state(SessionState state);
  void apply_config(const assistant::AssistantConfig& config);
  void request_answer(std::optional<std::string> steering);
  void request_meeting_summary();
  void cancel_running_request(CancelReason reason);
  void handle_final_transcript(const std::string& text, audio::CaptureKind channel);
  void finish_meeting_summaries();
  void continue_finishing();

  void on(SessionCommand::UpdateConfig& command);
  void on(SessionCommand::Start& command);
  void on(SessionCommand::Stop& command);
  void on(SessionCommand::SetPaused& command);
  void on(SessionCommand::SetGenerationEnabled& command);
  void on(SessionCommand::SpeechStarted& command);
  void on(SessionCommand::AnswerDelta& command);
  void on(SessionCommand::AnswerCompleted& command);
  void on(SessionCommand::AnswerFailed& command);
  void on(SessionCommand::CancelGeneration& command);
  void on(SessionCommand::ModelSwitched& command);
  void on(SessionCommand::ScreenSolve& command);
  void on(SessionCommand::ForceAnswer& command);
  void on(SessionCommand::Steer& command);
  void on(SessionCommand::Correct& command);
  void on(SessionCommand::Tick& command);
  void on(SessionCommand::TranscriptionFinished& command);
  void on(SessionCommand::FinalTranscript& command);

  std::optional<GenerationCommandSender> generation_;
  rt::CancellationToken session_;
  const rt::Clock& clock_;
  std::function<void()> on_speech_onset_;
  Instant next_tick_;

  std::string provider_label_ = "OpenAI";
  PendingUtterance pending_;
  std::optional<std::string> in_flight_;
  bool has_system_audio_line_ = false;
  std::uint32_t last_system_audio_line_ = 0;
  Instant last_summary_start_;
  std::optional<Instant> capture_instant_;
  std::uint64_t bytes_since_summary_ = 0;
  std::uint32_t line_count_ = 0;
  std::uint32_t stt_ms_ = 0;
  bool manual_ = false;
  bool generation_enabled_ = false;
  bool paused_ = false;
  bool meeting_ = false;
  bool translations_ = false;
  bool summary_pending_ = false;
  bool finishing_ = false;
  SessionState state_ = SessionState::stopped;
};

// Runs the orchestrator's loop on a thread of its own; the inbox closes when the
// loop ends, so later sends fail.
std::jthread spawn_orchestrator(AnswerOrchestrator orchestrator, SessionCommandReceiver inbox);

}  // namespace parlune::session
