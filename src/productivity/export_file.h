// Saving an export where the user chooses: the native save dialog, then the
// whole text written so the old file stays until the new one is complete.
#pragma once

#include <string_view>

#include "platform/dialogs.h"

namespace parlune::productivity {

enum class ExportOutcome { Saved, Cancelled, NotAPath, WriteFailed };

// Blocks until the user has chosen and the file is written; on the blocking pool.
ExportOutcome export_through_dialog(platform::Dialogs& dialogs, const platform::SaveFileRequest& request,
                                    std::string_view text);

}  // namespace parlune::productivity
