/*
 * Tries a key with one authorized request and judges it by the status alone. The origin is settled
 * first, then the key is taken from the caller or the store, trimmed and sent as a bearer header.
 * Secret text is wiped along the way.
 */
#include "secrets/key_test.h"

#include <string>

#include "base/wipe_secret.h"
#include "net/http_client.h"
#include "secrets/api_keys.h"

namespace parlune::secrets {

Result<void, CredentialError> test_provider_key(const ProviderCredentials& credentials, ProviderId provider,
                                                std::optional<std::string_view> key) {
  const auto origin = credentials.provider_base_url(provider == ProviderId::groq);
  // Checked before any key is read, so a bad origin ends the test without touching the store.
  if (!origin) return unexpected(origin.error());

  std::string key_text;
  // Set up while the string is still empty, so every return from here on passes through the wipe.
  const base::WipeOnExit wipe_key(key_text);
  if (key) {
    key_text = std::string(*key);
  } else {
    auto stored = credentials.read_key(provider);
    if (!stored) return unexpected(std::move(stored.error()));
    key_text = std::move(*stored);
  }
  // This is a view into key_text, which must stay unchanged until the header is built.
  const auto trimmed = trim_key(key_text);
  if (trimmed.empty()) return unexpected(CredentialError::empty_key());

  const net::HttpClient client(net::ClientOptions{.timeouts = {.total = kKeyTestTimeLimit}});
  // Trailing slashes are dropped before the path is added, so a base ending in "/openai/" gives
  // "/openai/v1/models" without a double slash.
  std::string url = origin->text;
  while (url.ends_with('/')) url.pop_back();
  net::Request request{.url = url + "/v1/models"};
  std::string authorization = "Bearer ";
  authorization += trimmed;
  request.headers.add("Authorization", std::move(authorization));

  // The body is not wanted: the transfer ends as soon as the status is known.
  const auto head = client.stream(request, net::StreamHandler{.on_head = [](const net::ResponseHead&) { return false; },
                                                              .on_body = [](std::string_view) { return false; }});
  // Done before the result is examined, so the success and error returns below all come after the
  // wipe.
  request.headers.wipe();
  if (!head) return unexpected(CredentialError::network(head.error().message));
  switch (head->status) {
    case 200: return {};
    case 429: return unexpected(CredentialError::rate_limited());
    case 401: return unexpected(CredentialError::unauthorized());
    // A 403, for example, gives Network with the text "provider returned unexpected HTTP status
    // 403".
    default:
      return unexpected(
          CredentialError::network("provider returned unexpected HTTP status " + std::to_string(head->status)));
  }
}

}  // namespace parlune::secrets
