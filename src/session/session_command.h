// The messages of a running session's command channel: everything that can
// start, stop or redirect an answer reaches the session's orchestrator as one of
// these, from the commands, the audio thread, the transcription task, the
// generation task and the answer jobs. The orchestrator is the one receiver.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "assistant/assistant_config_record.h"
#include "audio/capture_kind.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "rt/channel.h"
#include "rt/oneshot.h"
#include "session/screen_solve_claim.h"

namespace parlune::session {

inline constexpr std::size_t kSessionCommandCapacity = 64;

// The answer to Steer and Correct: success or the refusal.
using CommandReplyResult = Result<void, lib::AppError>;
using CommandReply = rt::OneshotSender<CommandReplyResult>;

struct SessionCommand {
  // The assistant configuration was saved; a full copy of it.
  struct UpdateConfig {
    assistant::AssistantConfig config;
  };
  struct Start {};
  struct Stop {};
  struct SetPaused {
    bool paused = false;
  };
  // Whether an answer engine is usable.
  struct SetGenerationEnabled {
    bool enabled = false;
  };
  // Voice activity started on a source.
  struct SpeechStarted {
    audio::CaptureKind channel = audio::CaptureKind::Loopback;
  };
  struct AnswerDelta {
    std::string request_id;
    std::string text;
  };
  struct AnswerCompleted {
    std::string request_id;
  };
  struct AnswerFailed {
    std::string request_id;
    lib::AppError error;
  };
  struct CancelGeneration {};
  struct ModelSwitched {
    std::string request_id;
    std::string requested_model;
    std::string used_model;
  };
  struct ScreenSolve {
    std::string request_id;
    std::string image;  // data URL of the encoded screenshot
    std::string system_prompt;
    // Clears the in-flight flag when the request is dropped unhandled.
    ScreenSolveClaim claim;
  };
  struct ForceAnswer {};
  struct Steer {
    std::string direction;  // trimmed, 1 to 1200 bytes
    std::optional<std::uint32_t> expected_turn;
    CommandReply reply;
  };
  struct Correct {
    std::string text;  // trimmed
    std::uint32_t turn_seq = 0;
    CommandReply reply;
  };
  // Produced by the orchestrator's own one-second interval; never sent.
  struct Tick {};
  // The transcription task has drained its queue after capture stopped.
  struct TranscriptionFinished {};
  struct FinalTranscript {
    std::string text;
    std::string provider;  // "Lokal", "API utama" or "API kuota gratis"
    std::chrono::steady_clock::time_point captured_at;
    std::uint32_t stt_ms = 0;
    audio::CaptureKind channel = audio::CaptureKind::Loopback;
  };

  using Message = std::variant<UpdateConfig, Start, Stop, SetPaused, SetGenerationEnabled, SpeechStarted, AnswerDelta,
                               AnswerCompleted, AnswerFailed, CancelGeneration, ModelSwitched, ScreenSolve, ForceAnswer,
                               Steer, Correct, Tick, TranscriptionFinished, FinalTranscript>;

  template <class T>
  requires std::is_constructible_v<Message, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, SessionCommand>)SessionCommand(T&& message)
      : message(std::forward<T>(message)) {}  // implicit: a message is a command

  Message message;
};

using SessionCommandSender = rt::Sender<SessionCommand>;
using SessionCommandReceiver = rt::Receiver<SessionCommand>;

// The session's command channel, holding kSessionCommandCapacity messages.
inline std::pair<SessionCommandSender, SessionCommandReceiver> session_command_channel() {
  return rt::channel<SessionCommand>(kSessionCommandCapacity);
}

}  // namespace parlune::session
