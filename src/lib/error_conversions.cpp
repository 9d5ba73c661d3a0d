#include "lib/error_conversions.h"

namespace parlune::lib {

AppError map_storage_error(db::DbError error) {
  using Kind = db::DbError::Kind;
  switch (error.kind) {
    case Kind::Sqlite: return app_error_with_details("Database", "error.database", std::move(error.text));
    case Kind::NotFound: return app_error_with_details("NotFound", "error.not_found", std::move(error.text));
    case Kind::Join: return app_error_with_details("Internal", "error.internal", std::move(error.text));
    case Kind::LockPoisoned: return app_error_plain("Database", "error.database");
  }
  return internal_error();
}

AppError map_secret_error(secrets::CredentialError error) {
  using Kind = secrets::CredentialError::Kind;
  switch (error.kind) {
    case Kind::NoApiKey:
      return app_error("NoApiKey", "error.no_api_key", secrets::provider_display_name(error.provider));
    case Kind::Keyring: return app_error_with_details("Keyring", "error.keyring", std::move(error.text));
    case Kind::Unauthorized: return app_error_plain("Unauthorized", "error.unauthorized");
    case Kind::RateLimited: return app_error_plain("RateLimited", "error.rate_limited");
    case Kind::Network: return app_error_with_details("Network", "error.network", std::move(error.text));
    case Kind::InvalidHeader: return app_error_plain("InvalidHeader", "error.invalid_header");
    case Kind::EmptyKey: return app_error_plain("EmptyKey", "error.empty_key");
  }
  return internal_error();
}

AppError map_provider_error(ai::ProviderError error) {
  using Kind = ai::ProviderError::Kind;
  switch (error.kind) {
    case Kind::RateLimited: return app_error_plain("RateLimited", "error.rate_limited");
    case Kind::Timeout: return app_error_plain("Timeout", "error.timeout");
    case Kind::Unauthorized: return app_error_plain("Unauthorized", "error.unauthorized");
    case Kind::ModelUnavailable: return app_error_plain("ModelUnavailable", "error.model_unavailable");
    case Kind::Network: return app_error_with_details("Network", "error.network", std::move(error.message));
    case Kind::BadResponse:
      return app_error_with_details("BadResponse", "error.bad_response", std::move(error.message));
    case Kind::Cancelled: return app_error_plain("Cancelled", "error.cancelled");
  }
  return internal_error();
}

AppError window_error(std::string display_text) {
  return app_error_with_details("Window", "error.window", std::move(display_text));
}

AppError pipeline_error(std::string display_text) {
  return app_error_with_details("Pipeline", "error.pipeline", std::move(display_text));
}

AppError internal_error() { return app_error_plain("Internal", "error.internal"); }

AppError account_storage_error() { return account_error("Storage"); }

AppError account_response_error() { return account_error("Response"); }

AppError invalid_preset_error() { return app_error("Validation", "error.internal", "Preset tidak valid."); }

}  // namespace parlune::lib
