// Capture streams: the microphone, or the system audio recorded in loopback
// from an output device, mixed to mono at the device's own rate and read in
// chunks by the stream's owner, with a clock for silent gaps and reopening
// on a fixed schedule after a failure.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "audio/capture_error.h"
#include "audio/capture_kind.h"
#include "audio/sample_ring.h"
#include "base/result.h"
#include "platform/audio_devices.h"

namespace parlune::audio {

using CaptureClock = std::chrono::steady_clock;

struct ReconnectIdle {};
struct ReconnectWaiting {
  std::uint64_t attempts = 0;
  CaptureClock::time_point next_attempt_at;
};
struct ReconnectExhausted {
  std::uint64_t attempts = 0;
};
using ReconnectState = std::variant<ReconnectIdle, ReconnectWaiting, ReconnectExhausted>;

struct CaptureStream {
  std::unique_ptr<platform::AudioStream> stream;  // dropping it stops capture
  std::string device_name;                        // the device actually opened; empty when unreadable
  CaptureClock::duration gap_interval = std::chrono::milliseconds(32);
  CaptureClock::time_point last_data_at;
  ReconnectState reconnect = ReconnectIdle{};
  SampleRingReader ring;
  std::shared_ptr<std::atomic<bool>> failed;  // set by the platform's error callback
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  CaptureKind kind = CaptureKind::Loopback;
  std::shared_ptr<platform::AudioHost> host;  // where a reopen looks for the device
  std::vector<float> read_buffer;             // backs the samples of the last chunk
};

struct CaptureChunk {
  std::span<float> samples;       // device-rate mono; valid until the next read of the stream
  std::uint64_t zero_frames = 0;  // silent 32 ms gaps to feed on; only when `samples` is empty
  float rms = 0.0f;
};

struct SessionStreams {
  CaptureStream loopback;
  std::optional<CaptureStream> mic;
  CaptureClock::time_point opened_at;
  bool loopback_on_default = false;
  bool mic_on_default = false;
};

// Five seconds at the device rate, never fewer than 4096 samples.
std::size_t ring_capacity_for(std::uint32_t sample_rate);

// Blocking; never call it from a capture callback.
Result<CaptureStream, CaptureError> open_capture_stream(const std::shared_ptr<platform::AudioHost>& host,
                                                        CaptureKind kind,
                                                        const std::optional<std::string>& device_name);

// Never blocks.
CaptureChunk read_capture_chunk(CaptureStream& stream, std::size_t max_samples,
                                CaptureClock::time_point now = CaptureClock::now());

// True exactly when this call reopened the stream.
Result<bool, CaptureError> reconnect_capture_stream(CaptureStream& stream, CaptureClock::time_point now);

Result<void, CaptureError> reopen_capture_stream(CaptureStream& stream);

Result<void, CaptureError> pause_capture_stream(CaptureStream& stream);
Result<void, CaptureError> play_capture_stream(CaptureStream& stream);

// The name of the system's current default device of that kind; none when
// there is no default device, empty when its name cannot be read.
Result<std::optional<std::string>, CaptureError> default_device_name(platform::AudioHost& host, CaptureKind kind);

Result<SessionStreams, CaptureError> open_session_streams(const std::shared_ptr<platform::AudioHost>& host,
                                                          const std::optional<std::string>& loopback_device,
                                                          const std::optional<std::string>& mic_device,
                                                          bool mic_enabled);

// Mixes interleaved frames to mono and pushes them into the ring, then wakes
// the reader if the ring now holds what it waits for; a trailing partial
// frame is ignored and a full ring drops the new values. No lock, no
// allocation: these run on the platform's capture thread.
void capture_data_callback(std::span<const float> samples, std::uint16_t channels, SampleRingWriter& ring);
void capture_data_callback(std::span<const std::int16_t> samples, std::uint16_t channels, SampleRingWriter& ring);
void capture_data_callback(std::span<const std::uint16_t> samples, std::uint16_t channels, SampleRingWriter& ring);

}  // namespace parlune::audio
