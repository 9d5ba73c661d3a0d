// The audio devices of the machine, as the capture layer needs them: input
// and output devices with their names and defaults, a device's default
// configuration, and capture from an input device or, in loopback mode, from
// what an output device plays.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace parlune::platform {

enum class SampleFormat { I8, I16, I24, I32, I64, U8, U16, U32, U64, F32, F64 };

// The short name: "I16", "F32", ...
std::string_view sample_format_name(SampleFormat format);

struct StreamConfig {
  std::uint32_t sample_rate = 0;
  std::uint16_t channels = 0;
  SampleFormat format = SampleFormat::F32;
};

// The platform's own description of what went wrong.
struct AudioDeviceError {
  std::string message;
};

// Interleaved samples as the device delivers them, in the stream's format.
using SampleBlock = std::variant<std::span<const float>, std::span<const std::int16_t>, std::span<const std::uint16_t>>;

// Both run on the platform's capture thread: they must not block.
struct CaptureCallbacks {
  std::function<void(SampleBlock)> on_data;
  std::function<void(const AudioDeviceError&)> on_error;
};

// A built capture stream. Destroying it stops capture and releases the device.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual Result<void, AudioDeviceError> play() = 0;
  virtual Result<void, AudioDeviceError> pause() = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual Result<std::string, AudioDeviceError> name() const = 0;
  virtual Result<StreamConfig, AudioDeviceError> default_input_config() const = 0;
  virtual Result<StreamConfig, AudioDeviceError> default_output_config() const = 0;
  // On an input device this records it; on an output device it records what
  // the device plays (loopback). The stream starts paused.
  virtual Result<std::unique_ptr<AudioStream>, AudioDeviceError> build_capture_stream(const StreamConfig& config,
                                                                                      CaptureCallbacks callbacks) = 0;
};

using AudioDeviceList = std::vector<std::unique_ptr<AudioDevice>>;

class AudioHost {
 public:
  virtual ~AudioHost() = default;
  virtual Result<AudioDeviceList, AudioDeviceError> input_devices() = 0;
  virtual Result<AudioDeviceList, AudioDeviceError> output_devices() = 0;
  // A null device means the system has no default of that kind; an error
  // means the audio system itself could not be asked.
  virtual Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_input_device() = 0;
  virtual Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_output_device() = 0;
};

}  // namespace parlune::platform
