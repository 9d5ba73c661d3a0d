// What the capture probe reports: the loudest chunk so far, whether that counts
// as sound, and the device it opened.
#pragma once

#include <string>

#include "records/record.h"

namespace parlune::audio {

inline constexpr float kProbeDetectedRms = 0.003f;

// The probe's answer and the payload of its "audio-probe" events.
struct AudioProbeResult {
  float peakRms = 0.0f;   // largest chunk RMS so far
  bool detected = false;  // peakRms >= 0.003
  bool finished = false;
  std::string device;  // the output device actually opened
};
PARLUNE_RECORD(AudioProbeResult, peakRms, detected, finished, device)

}  // namespace parlune::audio
