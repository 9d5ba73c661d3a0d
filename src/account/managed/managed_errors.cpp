/*
 * Turns two kinds of failure into ai::ProviderError: an account error by its kind, an HTTP reply
 * by its status and then by the code in its JSON body.
 */
#include "account/managed/managed_errors.h"

#include <string>

#include "account/managed/managed_texts.h"
#include "json/strict.h"

namespace parlune::account {

ai::ProviderError managed_provider_error(const lib::AppError& error) {
  if (error.kind == lib::ErrorKind::SignedOut || error.kind == lib::ErrorKind::Rejected)
    return ai::ProviderError::unauthorized();
  if (error.kind == lib::ErrorKind::Cancelled) return ai::ProviderError::cancelled();
  // An error without details still carries a text the user can read.
  return ai::ProviderError::bad_response(error.details.value_or(std::string(managed_texts::kAccountUnreachable)));
}

ai::ProviderError map_managed_error(int status, std::string_view body) {
  if (status == 401) return ai::ProviderError::unauthorized();
  std::string code;
  // A body that is not a JSON object, or whose error is not a string, leaves code empty: a 502
  // with an HTML page ends at kRequestFailed.
  if (auto value = json::parse_strict(body); value && value->is_object()) {
    if (auto member = value->find("error"); member != value->end() && member->is_string())
      code = member->get<std::string>();
  }
  if (code == "AI_DISABLED" || code == "AI_NOT_CONFIGURED") {
    return ai::ProviderError::bad_response(managed_texts::kAiDisabled);
  }
  if (code == "ACCOUNT_BLOCKED") return ai::ProviderError::bad_response(managed_texts::kAccountBlocked);
  if (code == "MODEL_VISION_UNSUPPORTED") {
    return ai::ProviderError::bad_response(managed_texts::kModelVisionUnsupported);
  }
  return ai::ProviderError::bad_response(managed_texts::kRequestFailed);
}

}  // namespace parlune::account
