// The audio devices of a Linux desktop through the PulseAudio client library
// (which PipeWire serves too): output devices are sinks, recorded in loopback
// through their monitor source; input devices are the sources that are not
// monitors; names are the device descriptions; defaults follow the server.
#pragma once

#include <memory>

#include "platform/audio_devices.h"

namespace parlune::platform::pulse {

// Connects to the server on first use and again after it went away.
std::shared_ptr<AudioHost> make_pulse_audio_host();

}  // namespace parlune::platform::pulse
