// The one shared object through which every AI client gets the Authorization
// value and the API origin of OpenAI or Groq. Nothing is cached: each request
// reads the key from the credential store anew, so a new key is used at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "net/url.h"
#include "platform/credential_store.h"
#include "secrets/errors/credential_error.h"
#include "secrets/provider_id_record.h"

namespace parlune::secrets {

inline constexpr std::string_view kOpenAiOrigin = "https://api.openai.com";
inline constexpr std::string_view kOpenAiRealtimeOrigin = "wss://api.openai.com";
inline constexpr std::string_view kGroqOrigin = "https://api.groq.com";
inline constexpr std::string_view kGroqPathPrefix = "/openai";

// The API origins of the two services; Groq's OpenAI-style API sits under "/openai".
struct ProviderOrigins {
  std::string openai;
  std::string groq;
  // OpenAI's realtime WebSocket; empty, the realtime route has nowhere to go.
  std::string openai_realtime{};
#ifdef PARLUNE_TESTING
  // The PEM certificates loopback TLS peers chain to, trusted instead of the
  // system roots when not empty.
  std::string trusted_ca_pem{};
#endif
};

#ifdef PARLUNE_TESTING
// Loopback servers named by PARLUNE_TEST_OPENAI_ORIGIN, PARLUNE_TEST_GROQ_ORIGIN
// and PARLUNE_TEST_OPENAI_REALTIME_ORIGIN (an unset one: the real service), with
// the PEM file PARLUNE_TEST_CA_FILE trusted; none when no origin is named.
std::optional<ProviderOrigins> test_origins_from_environment();
#endif

inline ProviderId provider_of(bool use_groq) { return use_groq ? ProviderId::groq : ProviderId::openAi; }

class ProviderCredentials {
 public:
  // The real services: a user's key never goes anywhere else.
  explicit ProviderCredentials(std::shared_ptr<platform::CredentialStore> store);
#ifdef PARLUNE_TESTING
  // Loopback servers playing the services.
  ProviderCredentials(std::shared_ptr<platform::CredentialStore> store, ProviderOrigins origins);
#endif

  std::string_view service_name() const;
  platform::CredentialStore& store() const { return *store_; }

  // The stored key, read on the pool for blocking work; a worker that fails
  // gives Keyring "Credential worker failed".
  Result<std::string, CredentialError> read_key(ProviderId provider) const;

  // "Bearer " and the stored key, read on the pool for blocking work. The HTTP
  // client never shows header values, so the text goes nowhere else.
  Result<std::string, CredentialError> provider_authorization(bool use_groq) const;

  // The chosen service's API origin (Groq's with its "/openai" prefix), parsed.
  Result<net::Url, CredentialError> provider_base_url(bool use_groq) const;

  const std::string& realtime_origin() const { return origins_.openai_realtime; }
  // Empty for the system roots, which release builds always use.
  std::string_view trusted_ca_pem() const;

 private:
  std::shared_ptr<platform::CredentialStore> store_;
  ProviderOrigins origins_;
};

}  // namespace parlune::secrets
