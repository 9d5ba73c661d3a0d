/*
 * Turns the errors of the storage, credential and AI provider layers into the AppError that a
 * command answers with. Each mapper picks an error kind and a text key; detailed_error also takes
 * a piece of text, while plain_error takes none. Errors arrive by value so that their text can be
 * moved into the result. The small functions at the end build errors that have no lower-level
 * error object to convert.
 */
#include "lib/error_conversions.h"

#include <spdlog/spdlog.h>

namespace parlune::lib {

AppError map_storage_error(db::DbError error) {
  using Kind = db::DbError::Kind;
  // The user reads why nothing was saved; the library's words go to the log.
  if (db::save_fault(error) != db::SaveFault::other) spdlog::warn("not saved: {}", db::display(error));
  // Save faults are settled before the error's kind is considered. An error of kind Sqlite whose
  // fault is diskFull therefore becomes error.disk_full, not error.database, and its text is left
  // out of the answer.
  switch (db::save_fault(error)) {
    case db::SaveFault::diskFull: return lib::plain_error(lib::ErrorKind::Database, "error.disk_full");
    case db::SaveFault::readOnly: return lib::plain_error(lib::ErrorKind::Database, "error.saving_off");
    case db::SaveFault::damaged: return lib::plain_error(lib::ErrorKind::Database, "error.database_damaged");
    case db::SaveFault::other: break;
  }
  switch (error.kind) {
    case Kind::Sqlite: return lib::detailed_error(lib::ErrorKind::Database, "error.database", std::move(error.text));
    case Kind::NotFound: return lib::detailed_error(lib::ErrorKind::NotFound, "error.not_found", std::move(error.text));
    case Kind::Join: return lib::detailed_error(lib::ErrorKind::Internal, "error.internal", std::move(error.text));
    // Gives the same key as a Sqlite error but passes no detail along.
    case Kind::LockPoisoned: return lib::plain_error(lib::ErrorKind::Database, "error.database");
  }
  // Reached only by a kind that no case names. Without a default label, compilers can warn when a
  // new enumerator is left unhandled here.
  return internal_error();
}

AppError map_secret_error(secrets::CredentialError error) {
  using Kind = secrets::CredentialError::Kind;
  switch (error.kind) {
    case Kind::NoApiKey:
      // The detail is the provider's display name rather than the error's own text, so the message
      // can say whose key is needed.
      return lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key",
                                 secrets::provider_display_name(error.provider));
    case Kind::Keyring: return lib::detailed_error(lib::ErrorKind::Keyring, "error.keyring", std::move(error.text));
    case Kind::Unauthorized: return lib::plain_error(lib::ErrorKind::Unauthorized, "error.unauthorized");
    case Kind::RateLimited: return lib::plain_error(lib::ErrorKind::RateLimited, "error.rate_limited");
    case Kind::Network: return lib::detailed_error(lib::ErrorKind::Network, "error.network", std::move(error.text));
    case Kind::InvalidHeader: return lib::plain_error(lib::ErrorKind::InvalidHeader, "error.invalid_header");
    case Kind::EmptyKey: return lib::plain_error(lib::ErrorKind::EmptyKey, "error.empty_key");
  }
  return internal_error();
}

// Only Network and BadResponse pass on the provider's message; for the other kinds it is dropped
// here and not logged.
AppError map_provider_error(ai::ProviderError error) {
  using Kind = ai::ProviderError::Kind;
  switch (error.kind) {
    case Kind::NoApiKey:
      return lib::detailed_error(lib::ErrorKind::NoApiKey, "error.no_api_key",
                                 secrets::provider_display_name(error.provider));
    case Kind::RateLimited: return lib::plain_error(lib::ErrorKind::RateLimited, "error.rate_limited");
    case Kind::Timeout: return lib::plain_error(lib::ErrorKind::Timeout, "error.timeout");
    case Kind::Unauthorized: return lib::plain_error(lib::ErrorKind::Unauthorized, "error.unauthorized");
    case Kind::ModelUnavailable: return lib::plain_error(lib::ErrorKind::ModelUnavailable, "error.model_unavailable");
    case Kind::Network: return lib::detailed_error(lib::ErrorKind::Network, "error.network", std::move(error.message));
    case Kind::BadResponse:
      return lib::detailed_error(lib::ErrorKind::BadResponse, "error.bad_response", std::move(error.message));
    case Kind::Cancelled: return lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled");
  }
  return internal_error();
}

// The detail goes to the log alone, unlike the Network cases of the mappers above, which hand
// their text to the caller.
AppError network_error(std::string_view detail) {
  spdlog::warn("Online service unreachable detail={}", detail);
  return lib::plain_error(lib::ErrorKind::Network, "error.Network");
}

AppError window_error(std::string display_text) {
  return lib::detailed_error(lib::ErrorKind::Window, "error.window", std::move(display_text));
}

AppError pipeline_error(std::string display_text) {
  return lib::detailed_error(lib::ErrorKind::Pipeline, "error.pipeline", std::move(display_text));
}

// Also the dispatcher's answer when a handler throws, so it takes no text that could reach the
// page.
AppError internal_error() { return lib::plain_error(lib::ErrorKind::Internal, "error.internal"); }

AppError account_storage_error() { return account_error(lib::ErrorKind::Storage); }

AppError account_response_error() { return account_error(lib::ErrorKind::Response); }

}  // namespace parlune::lib
