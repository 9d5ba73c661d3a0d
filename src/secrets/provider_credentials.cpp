/*
 * Supplies clients with a provider's key, its Authorization value and its API origin. Key reads go
 * through the blocking pool to the store, while origins are fixed at construction. The header
 * value is built from a fresh read and checked before it is handed out. Test builds can replace
 * the origins and the trusted certificates.
 */
#include "secrets/provider_credentials.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "base/wipe_secret.h"
#include "net/http_headers.h"
#include "rt/task_pool.h"
#include "secrets/api_keys.h"

namespace parlune::secrets {

ProviderCredentials::ProviderCredentials(std::shared_ptr<platform::CredentialStore> store)
    : store_(std::move(store)),
      origins_{std::string(kOpenAiOrigin), std::string(kGroqOrigin), std::string(kOpenAiRealtimeOrigin)} {}

#ifdef PARLUNE_TESTING
ProviderCredentials::ProviderCredentials(std::shared_ptr<platform::CredentialStore> store, ProviderOrigins origins)
    : store_(std::move(store)), origins_(std::move(origins)) {}
#endif

#ifdef PARLUNE_TESTING
std::optional<ProviderOrigins> test_origins_from_environment() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    // A variable set to an empty string counts as unset.
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
  };
  const auto openai = variable("PARLUNE_TEST_OPENAI_ORIGIN");
  const auto groq = variable("PARLUNE_TEST_GROQ_ORIGIN");
  const auto realtime = variable("PARLUNE_TEST_OPENAI_REALTIME_ORIGIN");
  // A CA file named without any origin has no effect, since the function returns before looking at
  // it.
  if (!openai && !groq && !realtime) return std::nullopt;
  // Each origin falls back by itself: naming only the Groq server leaves both OpenAI origins at
  // the real service.
  ProviderOrigins origins{openai.value_or(std::string(kOpenAiOrigin)), groq.value_or(std::string(kGroqOrigin)),
                          realtime.value_or(std::string(kOpenAiRealtimeOrigin))};
  if (const auto ca = variable("PARLUNE_TEST_CA_FILE")) {
    std::ifstream file(*ca, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    origins.trusted_ca_pem = text.str();
  }
  return origins;
}
#endif

std::string_view ProviderCredentials::service_name() const { return kServiceName; }

Result<std::string, CredentialError> ProviderCredentials::read_key(ProviderId provider) const {
  // The task captures its own shared_ptr to the store, so the store lives as long as the task
  // needs it.
  auto read = rt::try_run_blocking([store = store_, provider] { return read_api_key(*store, kServiceName, provider); });
  // This outer failure means the worker gave no result; errors from the store itself are inside
  // *read and pass through unchanged.
  if (!read) return unexpected(CredentialError::keyring("Credential worker failed"));
  return std::move(*read);
}

Result<std::string, CredentialError> ProviderCredentials::provider_authorization(bool use_groq) const {
  auto key = read_key(provider_of(use_groq));
  if (!key) return unexpected(std::move(key.error()));
  // Wipes the bare key on every return below, once its text has been copied into the header value.
  const base::WipeOnExit wipe_key(*key);
  std::string value = "Bearer ";
  value += *key;
  // Checks the whole value, because a stored key may hold characters a header cannot carry, such
  // as a line break. The rejected text still contains the key, so it is wiped before returning.
  if (!net::is_header_value(value)) {
    base::wipe_secret(value);
    return unexpected(CredentialError::invalid_header());
  }
  return value;
}

Result<net::Url, CredentialError> ProviderCredentials::provider_base_url(bool use_groq) const {
  // The prefix is added to a test origin as well, so a loopback Groq server must also serve its
  // API under "/openai".
  const std::string origin = use_groq ? origins_.groq + std::string(kGroqPathPrefix) : origins_.openai;
  auto url = net::parse_url(origin);
  // An origin that does not parse is reported with the same kind as an unusable header value.
  if (!url) return unexpected(CredentialError::invalid_header());
  return std::move(*url);
}

// The view points into this object in test builds, so it must not outlive it.
std::string_view ProviderCredentials::trusted_ca_pem() const {
#ifdef PARLUNE_TESTING
  return origins_.trusted_ca_pem;
#else
  return {};
#endif
}

}  // namespace parlune::secrets
