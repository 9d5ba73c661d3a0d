// The names of the machine's audio devices of one direction, as the settings
// page lists them.
#pragma once

#include <string>
#include <vector>

#include "audio/capture_error.h"
#include "audio/capture_kind.h"
#include "base/result.h"
#include "platform/audio_devices.h"

namespace parlune::audio {

// Output devices for `Loopback`, input devices for `Mic`, in the platform's
// order. Blocking.
Result<platform::AudioDeviceList, CaptureError> enumerate_devices(platform::AudioHost& host, CaptureKind kind);

// Their names, in the same order; devices whose name cannot be read are left out.
Result<std::vector<std::string>, CaptureError> list_device_names(platform::AudioHost& host, CaptureKind kind);

}  // namespace parlune::audio
