// Reads the WAV files that tests hand the host as the audio of a scripted
// device: 16-bit PCM or 32-bit float, any rate and channel count.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"
#include "platform/memory/audio_devices.h"

namespace parlune::host {

struct WavAudio {
  platform::StreamConfig config;
  platform::memory::SampleData samples;
};

Result<WavAudio, std::string> read_wav(std::string_view bytes);

}  // namespace parlune::host
