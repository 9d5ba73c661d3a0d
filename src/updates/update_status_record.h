// The update cycle's status as the pages see it: the result of the status and
// check commands and the payload of "parlune-update". Every key is always
// written; the absent version and message as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "records/record.h"

namespace parlune::updates {

// `store` is part of the wire vocabulary only: nothing here sets it.
enum class UpdatePhase { store, idle, checking, current, available, waiting, downloading, installing, error };
PARLUNE_ENUM(UpdatePhase, store, idle, checking, current, available, waiting, downloading, installing, error)

struct UpdateStatus {
  std::string currentVersion{};
  std::optional<std::string> availableVersion{};
  std::string notes{};
  UpdatePhase phase = UpdatePhase::idle;
  std::int32_t progress = 0;
  std::optional<std::string> message{};
};
PARLUNE_RECORD(UpdateStatus, currentVersion, availableVersion, notes, phase, progress, message)

// The program's own download record inside the manifest; other keys are ignored.
struct DownloadInfo {
  std::string sha256;
  std::uint64_t size = 0;
};
PARLUNE_RECORD(DownloadInfo, sha256, size)

inline constexpr const char* kUpdateEvent = "parlune-update";

}  // namespace parlune::updates
