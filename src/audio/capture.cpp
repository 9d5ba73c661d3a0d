/*
 * Opens microphone and loopback streams, carries their samples to a reader and brings failed
 * streams back. The platform's data callback mixes each block to mono and pushes it into a ring,
 * from which read_capture_chunk pops, counting silent gaps when the ring is empty. The error
 * callback only sets a shared flag; reconnect_capture_stream polls that flag, so a failed stream
 * recovers only if its owner keeps calling it. A successful reopening replaces the whole
 * CaptureStream, which also resets the flag, the gap clock and the reconnect state.
 */
#include "audio/capture.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "audio/device_list.h"

namespace parlune::audio {
namespace {

using platform::AudioDevice;
using platform::AudioHost;
using platform::SampleFormat;
using std::chrono::milliseconds;

constexpr std::size_t kMinRingCapacity = 4096;

// Loopback records what an output device plays, hence "output".
std::string_view kind_direction(CaptureKind kind) { return kind == CaptureKind::Mic ? "input" : "output"; }

inline float to_f32(float x) { return x; }
inline float to_f32(std::int16_t x) { return static_cast<float>(x) / 32768.0f; }
// Unsigned samples have their zero at 32768, so 0 becomes -1.0 and 32768 becomes 0.0.
inline float to_f32(std::uint16_t x) { return (static_cast<float>(x) - 32768.0f) / 32768.0f; }

// Averages the channels of each frame, so stereo 0.5 and -0.1 give 0.2 and the mix stays within
// the range of its inputs. An incomplete last frame is dropped: 7 stereo samples give 3 frames.
// The guard also keeps a channel count of 0 from reaching the division.
template <class T>
void mix_to_ring(std::span<const T> samples, std::uint16_t channels, SampleRingWriter& ring) {
  if (channels == 0 || samples.size() < channels) return;
  const std::size_t frames = samples.size() / channels;
  const float divisor = static_cast<float>(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const T* frame = samples.data() + f * channels;
    float sum = 0.0f;
    for (std::uint16_t c = 0; c < channels; ++c) sum += to_f32(frame[c]);
    ring.push(sum / divisor);
  }
  // Once per block, after its last sample, rather than once per sample.
  ring.wake_reader_if_due();
}

// Devices whose name cannot be read are passed over, and the first of several with the same name
// wins.
Result<std::unique_ptr<AudioDevice>, CaptureError> find_named_device(AudioHost& host, CaptureKind kind,
                                                                     const std::string& wanted) {
  auto devices = enumerate_devices(host, kind);
  if (!devices) return unexpected(devices.error());
  for (auto& device : *devices) {
    auto name = device->name();
    if (name && *name == wanted) return std::move(device);
  }
  return unexpected(CaptureError{CaptureErrorKind::DeviceNotFound, wanted});
}

// A failed query gives NoHost; a query that works but finds no default device gives NoDevices with
// the direction.
Result<std::unique_ptr<AudioDevice>, CaptureError> find_default_device(AudioHost& host, CaptureKind kind) {
  auto device = kind == CaptureKind::Mic ? host.default_input_device() : host.default_output_device();
  if (!device) return unexpected(CaptureError{CaptureErrorKind::NoHost, {}});
  if (!*device) return unexpected(CaptureError{CaptureErrorKind::NoDevices, std::string(kind_direction(kind))});
  return std::move(*device);
}

// The data callback owns its copy of the writer, and visit picks the overload for the block's
// sample type. The flag is shared with the CaptureStream, so it lives as long as either side needs
// it.
platform::CaptureCallbacks make_callbacks(SampleRingWriter writer, std::uint16_t channels,
                                          std::shared_ptr<std::atomic<bool>> failed) {
  return {
      [writer, channels](platform::SampleBlock block) mutable {
        std::visit([&](auto samples) { capture_data_callback(samples, channels, writer); }, block);
      },
      // The platform's error value carries nothing the reconnect step needs.
      [failed](const platform::AudioDeviceError&) { failed->store(true); },
  };
}

// These match the to_f32 overloads; accepting another format also needs a conversion and a
// capture_data_callback for it.
bool is_accepted_format(SampleFormat format) {
  return format == SampleFormat::F32 || format == SampleFormat::I16 || format == SampleFormat::U16;
}

}  // namespace

// The ring holds mono samples, so this is five seconds of sound: 48000 Hz gives 240000. The
// minimum matters only at very low rates, such as 800 Hz, where 4000 is raised to 4096.
std::size_t ring_capacity_for(std::uint32_t sample_rate) {
  return std::max<std::size_t>(5 * static_cast<std::size_t>(sample_rate), kMinRingCapacity);
}

void capture_data_callback(std::span<const float> samples, std::uint16_t channels, SampleRingWriter& ring) {
  mix_to_ring(samples, channels, ring);
}
void capture_data_callback(std::span<const std::int16_t> samples, std::uint16_t channels, SampleRingWriter& ring) {
  mix_to_ring(samples, channels, ring);
}
void capture_data_callback(std::span<const std::uint16_t> samples, std::uint16_t channels, SampleRingWriter& ring) {
  mix_to_ring(samples, channels, ring);
}

// A named device that is missing is an error here; falling back to the default is left to
// reopen_capture_stream.
Result<CaptureStream, CaptureError> open_capture_stream(const std::shared_ptr<AudioHost>& host, CaptureKind kind,
                                                        const std::optional<std::string>& device_name) {
  auto device = device_name ? find_named_device(*host, kind, *device_name) : find_default_device(*host, kind);
  if (!device) return unexpected(device.error());

  // An unreadable name does not stop the opening; it is kept as an empty string.
  std::string opened_name = (*device)->name().value_or(std::string());
  auto config = kind == CaptureKind::Mic ? (*device)->default_input_config() : (*device)->default_output_config();
  if (!config) return unexpected(CaptureError{CaptureErrorKind::BuildStream, config.error().message});

  auto [writer, reader] = make_sample_ring(ring_capacity_for(config->sample_rate));
  auto failed = std::make_shared<std::atomic<bool>>(false);

  if (!is_accepted_format(config->format)) {
    return unexpected(
        CaptureError{CaptureErrorKind::UnsupportedFormat, std::string(platform::sample_format_name(config->format))});
  }
  auto stream = (*device)->build_capture_stream(*config, make_callbacks(writer, config->channels, failed));
  if (!stream) return unexpected(CaptureError{CaptureErrorKind::BuildStream, stream.error().message});
  if (auto played = (*stream)->play(); !played) {
    return unexpected(CaptureError{CaptureErrorKind::PlayStream, played.error().message});
  }

  spdlog::info("Audio pipeline started: kind={} device='{}' rate={} ch={} format={}", capture_kind_name(kind),
               opened_name, config->sample_rate, config->channels, platform::sample_format_name(config->format));

  CaptureStream opened{
      .stream = std::move(*stream),
      .device_name = std::move(opened_name),
      .gap_interval = milliseconds(32),
      .last_data_at = CaptureClock::now(),
      .reconnect = ReconnectIdle{},
      .ring = std::move(reader),
      .failed = std::move(failed),
      .sample_rate = config->sample_rate,
      .channels = config->channels,
      .kind = kind,
      .host = host,
      .read_buffer = {},
  };
  return opened;
}

// The returned span points into stream.read_buffer, so it holds only until the next read or a
// reopening. The level is the root mean square: samples 0.3 and -0.4 give about 0.35.
CaptureChunk read_capture_chunk(CaptureStream& stream, std::size_t max_samples, CaptureClock::time_point now) {
  if (stream.read_buffer.size() < max_samples) stream.read_buffer.resize(max_samples);
  const std::size_t count = stream.ring.pop(stream.read_buffer.data(), max_samples);
  if (count > 0) {
    stream.last_data_at = now;
    float sum_of_squares = 0.0f;
    for (std::size_t i = 0; i < count; ++i) sum_of_squares += stream.read_buffer[i] * stream.read_buffer[i];
    return {std::span<float>(stream.read_buffer.data(), count), 0,
            std::sqrt(sum_of_squares / static_cast<float>(count))};
  }

  // Silent gap clock: whole 32 ms intervals since data last came; the
  // remainder carries into the next read.
  const auto elapsed = std::max(now - stream.last_data_at, CaptureClock::duration::zero());
  // After 100 ms without data this is 3; the clock moves on 96 ms and 4 ms remain. Clamping to
  // zero matters because a negative elapsed time would turn into a huge unsigned count.
  const auto gaps = static_cast<std::uint64_t>(elapsed / stream.gap_interval);
  if (gaps > 0) {
    stream.last_data_at += stream.gap_interval * static_cast<CaptureClock::rep>(gaps);
    spdlog::debug("silent gap on '{}': {} zero frames fed", stream.device_name, gaps);
  }
  return {{}, gaps, 0.0f};
}

// True means the stream was just reopened; false means it is healthy or still waiting. If the
// failure is first seen at 0 s, attempts fall due at about 0.5, 1.5 and 3.5 s, since each delay
// counts from the failed attempt before it.
Result<bool, CaptureError> reconnect_capture_stream(CaptureStream& stream, CaptureClock::time_point now) {
  static constexpr milliseconds kDelays[] = {milliseconds(500), milliseconds(1000), milliseconds(2000)};
  constexpr std::uint64_t kMaxAttempts = 3;

  if (!stream.failed->load()) return false;
  if (std::holds_alternative<ReconnectIdle>(stream.reconnect)) {
    stream.reconnect = ReconnectWaiting{1, now + kDelays[0]};
    return false;
  }
  // Further calls repeat the error without trying again.
  if (const auto* exhausted = std::get_if<ReconnectExhausted>(&stream.reconnect)) {
    return unexpected(CaptureError{CaptureErrorKind::StreamFailed,
                                   fmt::format("reconnection exhausted ({} attempts)", exhausted->attempts)});
  }
  auto& waiting = std::get<ReconnectWaiting>(stream.reconnect);
  if (now < waiting.next_attempt_at) return false;

  // Copied first because a successful reopening overwrites the state that waiting refers to.
  const std::uint64_t attempts = waiting.attempts;
  auto reopened = reopen_capture_stream(stream);
  if (reopened) {
    spdlog::info("Audio stream successfully reconnected kind={} attempt={}", capture_kind_name(stream.kind), attempts);
    return true;
  }
  if (attempts >= kMaxAttempts) {
    stream.reconnect = ReconnectExhausted{attempts};
    return unexpected(CaptureError{
        CaptureErrorKind::StreamFailed,
        fmt::format("reconnection exhausted after {} attempts: {}", attempts, capture_error_text(reopened.error()))});
  }
  // Attempts is 1 or 2 here, so the index stays within kDelays.
  stream.reconnect = ReconnectWaiting{attempts + 1, now + kDelays[attempts]};
  return false;
}

// Tries the same device, then the current default, whose name the stream carries from then on. If
// both fail, the old stream is left as it was.
Result<void, CaptureError> reopen_capture_stream(CaptureStream& stream) {
  auto fresh = open_capture_stream(stream.host, stream.kind, stream.device_name);
  if (!fresh) fresh = open_capture_stream(stream.host, stream.kind, std::nullopt);
  if (!fresh) return unexpected(fresh.error());
  // Samples still in the old ring are lost with it.
  stream = std::move(*fresh);
  return {};
}

// last_data_at is not touched, so a later read that finds the ring empty counts the paused time as
// silent gaps.
Result<void, CaptureError> pause_capture_stream(CaptureStream& stream) {
  if (auto paused = stream.stream->pause(); !paused) {
    return unexpected(CaptureError{CaptureErrorKind::StreamFailed, paused.error().message});
  }
  return {};
}

Result<void, CaptureError> play_capture_stream(CaptureStream& stream) {
  if (auto played = stream.stream->play(); !played) {
    return unexpected(CaptureError{CaptureErrorKind::PlayStream, played.error().message});
  }
  return {};
}

// No default device gives nullopt; a default whose name cannot be read gives an empty string.
Result<std::optional<std::string>, CaptureError> default_device_name(AudioHost& host, CaptureKind kind) {
  auto device = kind == CaptureKind::Mic ? host.default_input_device() : host.default_output_device();
  if (!device) return unexpected(CaptureError{CaptureErrorKind::NoHost, {}});
  if (!*device) return std::optional<std::string>();
  return std::optional<std::string>((*device)->name().value_or(std::string()));
}

// Loopback is required, and an enabled microphone that fails to open fails the whole call. The
// closing flags record that no device was named, and the microphone's is set this way even when it
// is disabled.
Result<SessionStreams, CaptureError> open_session_streams(const std::shared_ptr<AudioHost>& host,
                                                          const std::optional<std::string>& loopback_device,
                                                          const std::optional<std::string>& mic_device,
                                                          bool mic_enabled) {
  auto loopback = open_capture_stream(host, CaptureKind::Loopback, loopback_device);
  if (!loopback) return unexpected(loopback.error());
  std::optional<CaptureStream> mic;
  if (mic_enabled) {
    auto opened = open_capture_stream(host, CaptureKind::Mic, mic_device);
    if (!opened) return unexpected(opened.error());  // the loopback stream stops as it goes
    mic = std::move(*opened);
  }
  return SessionStreams{std::move(*loopback), std::move(mic), CaptureClock::now(), !loopback_device.has_value(),
                        !mic_device.has_value()};
}

}  // namespace parlune::audio
