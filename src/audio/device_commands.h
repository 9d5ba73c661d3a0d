// The audio commands of the settings page and the overlay: listing devices,
// the five-second capture probe with its "audio-probe" events, and three
// commands that are not offered and always refuse. The platform's audio
// devices are the shared `platform::AudioHost` of the state registry.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/probe.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"

namespace parlune::audio {

// `kind` "output" or "loopback" lists the output devices, "input" or "mic"
// the input devices, in the platform's order.
Result<std::vector<std::string>, lib::AppError> list_audio_devices(const std::string& kind, lib::AppHandle& app);

// Captures the output device (the default when absent) for five seconds; one
// probe at a time.
Result<AudioProbeResult, lib::AppError> test_audio_capture(const std::optional<std::string>& device,
                                                           lib::AppHandle& app);

// Device choice is saved with the preferences, not here.
Result<void, lib::AppError> set_audio_device(const std::string& kind, const std::optional<std::string>& device_name);
Result<void, lib::AppError> autodetect_loopback();
Result<void, lib::AppError> calibrate_echo_gate();

void register_audio_device_commands(lib::CommandRegistry& commands);

}  // namespace parlune::audio
