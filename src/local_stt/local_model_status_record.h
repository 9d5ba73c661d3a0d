// The state of the local speech models and the progress of a model download,
// as the settings page receives them.
#pragma once

#include <cstdint>

#include "preferences/app_preferences_record.h"
#include "records/record.h"

namespace parlune::local_stt {

struct LocalModelStatus {
  preferences::LocalWhisperModel model = preferences::LocalWhisperModel::base;
  bool installed = false;  // present with its expected size
  bool cpuSupported = false;
  std::uint32_t downloadBytes = 0;
  bool downloading = false;
  std::uint32_t downloadedBytes = 0;  // the whole size when installed

  bool operator==(const LocalModelStatus&) const = default;
};
PARLUNE_RECORD(LocalModelStatus, model, installed, cpuSupported, downloadBytes, downloading, downloadedBytes)

struct LocalModelProgress {
  preferences::LocalWhisperModel model = preferences::LocalWhisperModel::base;
  std::uint32_t downloadedBytes = 0;
  std::uint32_t totalBytes = 0;

  bool operator==(const LocalModelProgress&) const = default;
};
PARLUNE_RECORD(LocalModelProgress, model, downloadedBytes, totalBytes)

}  // namespace parlune::local_stt
