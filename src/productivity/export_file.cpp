/*
 * Turns the dialog's answer and the result of the write into one ExportOutcome, so that callers
 * can tell a cancelled dialog from an unusable choice or a failed write.
 */
#include "productivity/export_file.h"

#include <spdlog/spdlog.h>

#include "base/replace_file.h"

namespace parlune::productivity {

ExportOutcome export_through_dialog(platform::Dialogs& dialogs, const platform::SaveFileRequest& request,
                                    std::string_view text) {
  const auto choice = dialogs.save_file(request);
  switch (choice.outcome) {
    case platform::FileChoice::Outcome::Cancelled: return ExportOutcome::Cancelled;
    case platform::FileChoice::Outcome::NotAPath: return ExportOutcome::NotAPath;
    case platform::FileChoice::Outcome::Path: break;
  }
  if (auto written = base::replace_file(choice.path, text); !written) {
    // The log carries the proposed name, not the path the user chose.
    spdlog::warn("export to {} failed: {}", request.proposed_name, written.error());
    return ExportOutcome::WriteFailed;
  }
  return ExportOutcome::Saved;
}

}  // namespace parlune::productivity
