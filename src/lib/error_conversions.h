// The fixed conversions of the subsystems' own errors into AppError at the
// command boundary, so one failure always reaches the page with one kind and id.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "ai/errors/provider_error.h"
#include "base/result.h"
#include "db/db_error.h"
#include "lib/app_error.h"
#include "secrets/errors/credential_error.h"

namespace parlune::lib {

AppError map_storage_error(db::DbError error);
AppError map_secret_error(secrets::CredentialError error);
AppError map_provider_error(ai::ProviderError error);

// Window: "error.window" with the window system's display text ("channel closed"
// when the reply of work handed to the window thread never came).
AppError window_error(std::string display_text);
// A failed exchange with an online service: the catalogue's network text for
// the user, the transport's own words (`detail`) to the log only.
AppError network_error(std::string_view detail);
// Pipeline: "error.pipeline" with the inner failure's text ("channel closed",
// "no available capacity", a task or encoder error, or a plain message).
AppError pipeline_error(std::string display_text);
// Internal: "error.internal" without details; the inner error must not be shown.
AppError internal_error();
AppError account_storage_error();   // Storage, "error.account.Storage"
AppError account_response_error();  // Response, "error.account.Response"

// The mapping forms: a success value passes through untouched (moved, never
// copied); only a failure is converted.
template <class T>
Result<T, AppError> map_storage_result(Result<T, db::DbError>&& result) {
  return std::move(result).map_error(map_storage_error);
}
template <class T>
Result<T, AppError> map_secret_result(Result<T, secrets::CredentialError>&& result) {
  return std::move(result).map_error(map_secret_error);
}
template <class T>
Result<T, AppError> map_provider_result(Result<T, ai::ProviderError>&& result) {
  return std::move(result).map_error(map_provider_error);
}

}  // namespace parlune::lib
