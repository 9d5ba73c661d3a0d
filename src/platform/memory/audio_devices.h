// Scripted audio devices for tests and the headless core: devices with given
// names, rates, channel counts and formats that play given sample blocks in
// real time, or are driven block by block from the test, and that fail,
// disconnect or fall silent on cue.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio_devices.h"

namespace parlune::platform::memory {

enum class Direction { Input, Output };

// Interleaved samples in one of the formats a capture stream accepts.
using SampleData = std::variant<std::vector<float>, std::vector<std::int16_t>, std::vector<std::uint16_t>>;

// Steps of a device's playback, run in real time once a stream on it plays.
struct PlaySamples {
  SampleData samples;
};
struct PlaySilence {  // the device delivers nothing for a while
  std::chrono::milliseconds duration;
};
struct FailStreams {  // the streams' error callbacks fire
  std::string message;
};
struct Disconnect {  // the device disappears; its streams fail
  std::string message;
};
using PlaybackStep = std::variant<PlaySamples, PlaySilence, FailStreams, Disconnect>;

struct DeviceSpec {
  std::string name;
  Direction direction = Direction::Input;
  StreamConfig config{48000, 2, SampleFormat::F32};
  bool name_unreadable = false;
  std::optional<std::string> config_error;
  std::optional<std::string> build_error;
  std::optional<std::string> play_error;
  std::vector<PlaybackStep> playback;  // empty: delivers only what the test pushes
};

class MemoryAudioHost final : public AudioHost {
 public:
  MemoryAudioHost();
  ~MemoryAudioHost() override;

  // The first device of a direction becomes its default.
  void add_device(DeviceSpec spec);
  // The device disappears and streams open on it fail with `message`; false
  // when there was no such device.
  bool remove_device(Direction direction, const std::string& name, const std::string& message = "device removed");
  void set_default(Direction direction, std::optional<std::string> name);
  // While set, enumeration fails with this text.
  void fail_enumeration(std::optional<std::string> message);
  // While set, asking for a default device fails with this text.
  void fail_default_query(std::optional<std::string> message);
  // While set, building a stream on any device fails with this text.
  void fail_builds(std::optional<std::string> message);

  // Hands one block to every playing stream on the device, on the calling
  // thread, as the device's capture thread would.
  void deliver(Direction direction, const std::string& name, const SampleData& samples);
  void fail_streams(Direction direction, const std::string& name, const std::string& message);
  // Streams built on the device and not yet destroyed.
  std::size_t open_streams(Direction direction, const std::string& name) const;
  // Streams on the device that played its whole playback, destroyed ones included.
  std::size_t finished_playbacks(Direction direction, const std::string& name) const;

  Result<AudioDeviceList, AudioDeviceError> input_devices() override;
  Result<AudioDeviceList, AudioDeviceError> output_devices() override;
  Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_input_device() override;
  Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_output_device() override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace parlune::platform::memory
