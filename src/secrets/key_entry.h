// Where a new key comes from: the user types it into a native dialog of the
// core, so it never passes through a page, an event or a log.
#pragma once

#include <string>

#include "base/result.h"
#include "lib/app_error.h"
#include "lib/core_texts.h"
#include "platform/native_prompt.h"
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

// Asks for the provider's key on the pool for blocking work. A closed dialog is
// Cancelled / "error.cancelled"; a dialog that cannot be shown is Internal. The
// dialog speaks the interface language.
Result<std::string, lib::AppError> prompt_api_key(platform::NativePrompt& prompt, ProviderId provider,
                                                  const lib::CoreTexts& texts);

}  // namespace parlune::secrets
