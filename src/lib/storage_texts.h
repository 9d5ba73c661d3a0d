// The user's words for a save that failed in the background (a live session's
// transcript, its end), in the interface language: why nothing was saved,
// never the storage library's own text.
#pragma once

#include <string>

#include "db/db_error.h"
#include "lib/app_handle.h"

namespace parlune::lib {

std::string storage_alert_text(AppHandle& app, const db::DbError& error);

}  // namespace parlune::lib
