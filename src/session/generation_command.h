// What the orchestrator asks of the session's generation task, which builds the
// prompts, runs the requests, stores messages and publishes events.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "audio/capture_kind.h"
#include "lib/app_error.h"
#include "rt/channel.h"
#include "session/cancel_reason_record.h"
#include "session/session_state_record.h"

namespace parlune::session {

inline constexpr std::size_t kGenerationCommandCapacity = 128;

struct GenerationCommand {
  // The meeting is finished: no summary is pending and none is running.
  struct Finish {};
  struct CorrectTranscript {
    std::string text;
    std::uint32_t turn = 0;
  };
  struct PublishState {
    SessionState state = SessionState::stopped;
  };
  struct RecordTranscript {
    std::string text;
    std::string provider;
    std::uint32_t turn = 0;
    std::uint32_t stt_ms = 0;
    audio::CaptureKind channel = audio::CaptureKind::Loopback;
  };
  // An answer, or in the meeting mode a summary.
  struct Generate {
    std::string request_id;
    std::optional<std::string> steering;
    std::optional<std::chrono::steady_clock::time_point> captured_at;
    std::uint32_t turn = 0;
  };
  struct ForwardDelta {
    std::string request_id;
    std::string text;
  };
  struct CancelRequest {
    std::string request_id;
    CancelReason reason = CancelReason::userCancel;
  };
  struct CompleteRequest {
    std::string request_id;
  };
  struct FailRequest {
    std::string request_id;
    lib::AppError error;
  };
  struct ReportModelSwitch {
    std::string requested_model;
    std::string used_model;
  };
  struct SolveScreen {
    std::string request_id;
    std::string image;
    std::string system_prompt;
    std::uint32_t turn = 0;
  };

  using Message = std::variant<Finish, CorrectTranscript, PublishState, RecordTranscript, Generate, ForwardDelta,
                               CancelRequest, CompleteRequest, FailRequest, ReportModelSwitch, SolveScreen>;

  template <class T>
  requires std::is_constructible_v<Message, T&&> &&
      (!std::is_same_v<std::remove_cvref_t<T>, GenerationCommand>)GenerationCommand(T&& message)
      : message(std::forward<T>(message)) {}  // implicit: a message is a command

  Message message;
};

using GenerationCommandSender = rt::Sender<GenerationCommand>;
using GenerationCommandReceiver = rt::Receiver<GenerationCommand>;

// The session's generation channel, holding kGenerationCommandCapacity commands.
inline std::pair<GenerationCommandSender, GenerationCommandReceiver> generation_command_channel() {
  return rt::channel<GenerationCommand>(kGenerationCommandCapacity);
}

}  // namespace parlune::session
