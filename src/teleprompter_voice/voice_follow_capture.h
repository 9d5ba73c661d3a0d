// The voice-follow capture: the microphone at 16 kHz cut into windows of 2.5 s,
// each with enough speech offered, as a WAV, to a channel that never makes it
// wait; the rest are dropped so that recognised text keeps up with the reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/audio_devices.h"
#include "rt/cancellation_token.h"
#include "rt/channel.h"
#include "rt/oneshot.h"

namespace parlune::teleprompter_voice {

inline constexpr std::size_t kWindowSamples = 40'000;
inline constexpr std::size_t kSpeechBlock = 512;
inline constexpr std::size_t kSpeechBlocksNeeded = 7;
inline constexpr float kSpeechMeanSquare = 0.000004f;
inline constexpr std::size_t kCaptureReserve = 41'600;
inline constexpr std::size_t kWindowChannelCapacity = 2;

using WavWindow = std::vector<std::uint8_t>;

// Whether at least seven 512-sample blocks of the window (the last one holds
// what remains) have a mean square above 4e-6; stops counting at the seventh.
bool window_holds_speech(std::span<const float> window);

// On a blocking worker, until the token fires or the channel closes. The
// ready signal goes once the microphone is open; a failure before it drops it.
Result<void, lib::AppError> run_voice_follow_capture(const std::shared_ptr<platform::AudioHost>& host,
                                                     const std::optional<std::string>& device,
                                                     const rt::CancellationToken& token,
                                                     const rt::Sender<WavWindow>& windows,
                                                     rt::OneshotSender<bool> ready);

}  // namespace parlune::teleprompter_voice
