// Sign-in with a one-time code the service e-mails: the code is asked in the
// system's hidden-text dialog, never in a page.
#pragma once

#include <string>
#include <string_view>

#include "account/account_state.h"
#include "account/fetch_status.h"
#include "base/result.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/core_texts.h"
#include "platform/native_prompt.h"

namespace parlune::account {

inline constexpr std::int64_t kCodeLifetimeSecs = 600;
inline constexpr std::int64_t kResendAfterSecs = 60;

// Asks the service to send a code and records the pending verification; a new
// code waits 60 s after the last one, for any address.
Result<AccountStatus, lib::AppError> account_email(AccountState& state, std::string_view email, bool create_account);

// Asks for the code (without the account lock), sends it, accepts the session
// and tells every window, naming the one that asked.
Result<AccountStatus, lib::AppError> account_verify(AccountState& state, platform::NativePrompt& prompt,
                                                    lib::AppHandle& app, const std::string& window_label);

// The dialog's texts for an address, in the interface language.
platform::SecretPromptRequest email_code_prompt(std::string_view address, const lib::CoreTexts& texts);

}  // namespace parlune::account
