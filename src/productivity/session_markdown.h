// One stored session as a Markdown document: heading and times, every message
// with its timings, first text and passages, then the meeting results.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "db/productivity/history.h"
#include "db/repo.h"
#include "db/sessions.h"
#include "lib/app_error.h"

namespace parlune::productivity {

// Values are written as stored, without Markdown escaping; line feeds only.
std::string session_markdown(const db::SessionRecord& session, const db::SessionDetails& details,
                             const std::vector<db::MessageRecord>& messages);

// Reads the session, its details and its messages and writes the document.
// Unknown: NotFound/error.session_not_found; transcript not kept:
// NotSaved/error.session_not_saved (both with the id).
Result<std::string, lib::AppError> render_session_markdown(const db::DbRepo& db, std::string_view session_id);

}  // namespace parlune::productivity
