// The state of the three local models as the settings and overlay pages show it.
#pragma once

#include <vector>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "local_stt/local_model_status_record.h"
#include "local_stt/model_downloads.h"

namespace parlune::local_stt {

// tiny, base, small: installed (present with the exact size), the download in
// progress, and the bytes already there (a partial file's, capped at the size).
Result<std::vector<LocalModelStatus>, lib::AppError> local_models_status(const lib::AppHandle& app,
                                                                         LocalModelDownloads& downloads);

}  // namespace parlune::local_stt
