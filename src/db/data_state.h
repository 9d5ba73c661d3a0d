// Whether the start could open the data for saving, and if not, why: the
// settings page names it, and every refused save says so.
#pragma once

#include <optional>
#include <string>

#include "records/record.h"

namespace parlune::db {

// folderFull, folderReadOnly: the data is open for reading only. damaged: the
// file failed its check at the start; a copy is kept and a fresh database can be started.
enum class SavingOff { folderFull, folderReadOnly, damaged };
PARLUNE_ENUM(SavingOff, folderFull, folderReadOnly, damaged)

struct DataState {
  std::optional<SavingOff> savingOff;      // absent: saving works
  std::optional<std::string> damagedCopy;  // where the damaged file's copy is kept
};
PARLUNE_RECORD(DataState, savingOff, damagedCopy)

}  // namespace parlune::db
