/*
 * Pins the display text of the credential errors, including the details that some of them carry.
 */
#include "secrets/errors/credential_error.h"

#include <gtest/gtest.h>

namespace parlune::secrets {
namespace {

TEST(CredentialError, DisplayTexts) {
  // The provider appears under its capitalised name, not in the lower-case form used in entry
  // names.
  EXPECT_EQ(display(CredentialError::no_api_key(ProviderId::groq)), "key not found for provider Groq");
  EXPECT_EQ(display(CredentialError::no_api_key(ProviderId::openAi)), "key not found for provider OpenAi");
  // The store's own message is appended unchanged after the prefix; the network error does the
  // same.
  EXPECT_EQ(display(CredentialError::keyring("locked")), "keyring error: locked");
  EXPECT_EQ(display(CredentialError::unauthorized()), "unauthorized: API key was rejected by provider");
  EXPECT_EQ(display(CredentialError::rate_limited()), "rate limited: provider returned 429");
  EXPECT_EQ(display(CredentialError::network("timed out")), "network error: timed out");
  EXPECT_EQ(display(CredentialError::invalid_header()), "invalid header value");
  EXPECT_EQ(display(CredentialError::empty_key()), "key cannot be empty");
}

}  // namespace
}  // namespace parlune::secrets
