/*
 * Tests how API keys are stored, read and deleted in a credential store, and how they become
 * authorization headers. An in-memory store stands behind the calls and can be told to fail a
 * chosen operation on a chosen entry, which separates a missing key from an unreadable one. The
 * later tests read through ProviderCredentials, where the flag false selects OpenAI and true
 * selects Groq.
 */
#include "secrets/api_keys.h"

#include <gtest/gtest.h>

#include "platform/memory/memory_credential_store.h"
#include "secrets/provider_credentials.h"

namespace parlune::secrets {
namespace {

using Store = platform::MemoryCredentialStore;

TEST(ApiKeys, StoredTrimmedUnderTheProvidersEntry) {
  Store store;
  // The key is wrapped in an em space, plain spaces and a newline, so trimming must know Unicode
  // white space.
  ASSERT_TRUE(store_api_key(store, kServiceName, ProviderId::groq, "\u2003 gsk-1 \n"));
  // The names are spelled out rather than taken from the constant: changing them would orphan keys
  // that users have already saved.
  EXPECT_EQ(store.stored("mirtoai-desktop", "groq_api_key"), "gsk-1");
  EXPECT_EQ(read_api_key(store, kServiceName, ProviderId::groq), "gsk-1");
  EXPECT_EQ(read_api_key(store, kServiceName, ProviderId::openAi),
            unexpected(CredentialError::no_api_key(ProviderId::openAi)));
  EXPECT_TRUE(has_api_key(store, kServiceName, ProviderId::groq));
  EXPECT_FALSE(has_api_key(store, kServiceName, ProviderId::openAi));

  EXPECT_EQ(store_api_key(store, kServiceName, ProviderId::groq, "   "), unexpected(CredentialError::empty_key()));
  // The refused blank key must not overwrite the earlier one.
  EXPECT_EQ(store.stored("mirtoai-desktop", "groq_api_key"), "gsk-1");
}

TEST(ApiKeys, ReadFailureIsNoKeyForHasKeyOnly) {
  Store store;
  ASSERT_TRUE(store.write(kServiceName, "openai_api_key", "sk-1"));
  store.fail(Store::Operation::Read, kServiceName, "openai_api_key", "locked");
  EXPECT_EQ(read_api_key(store, kServiceName, ProviderId::openAi), unexpected(CredentialError::keyring("locked")));
  // The yes-or-no question has no room for an error, so a locked entry counts as no key although
  // one is stored.
  EXPECT_FALSE(has_api_key(store, kServiceName, ProviderId::openAi));
}

TEST(ApiKeys, DeleteAllTriesBothEvenWhenTheFirstFails) {
  Store store;
  ASSERT_TRUE(store.write(kServiceName, "openai_api_key", "sk-1"));
  ASSERT_TRUE(store.write(kServiceName, "groq_api_key", "gsk-1"));
  store.fail(Store::Operation::Remove, kServiceName, "openai_api_key", "locked");
  // The results are in the order OpenAI, Groq: the first removal fails and the second is still
  // carried out.
  EXPECT_EQ(delete_all_api_keys(store, kServiceName), (std::array<bool, 2>{false, true}));
  EXPECT_EQ(store.stored(kServiceName, "openai_api_key"), "sk-1");
  EXPECT_FALSE(store.stored(kServiceName, "groq_api_key"));
}

TEST(ProviderCredentials, AuthorizationIsReadAnewForEveryRequest) {
  auto store = std::make_shared<Store>();
  const ProviderCredentials credentials(store);
  EXPECT_EQ(credentials.provider_authorization(false), unexpected(CredentialError::no_api_key(ProviderId::openAi)));
  ASSERT_TRUE(store->write(kServiceName, "openai_api_key", "sk-1"));
  EXPECT_EQ(credentials.provider_authorization(false), "Bearer sk-1");
  ASSERT_TRUE(store->write(kServiceName, "openai_api_key", "sk-2"));
  // The same object gives the new key at once, so nothing may be cached between calls.
  EXPECT_EQ(credentials.provider_authorization(false), "Bearer sk-2");

  // Written by another program: a key that cannot travel in a header.
  ASSERT_TRUE(store->write(kServiceName, "groq_api_key", "gsk\r\nX-Injected: 1"));
  // A line break in the value would end the header and begin another, so the key is refused and
  // not sent on.
  EXPECT_EQ(credentials.provider_authorization(true), unexpected(CredentialError::invalid_header()));
  store->fail(Store::Operation::Read, kServiceName, "groq_api_key", "locked");
  EXPECT_EQ(credentials.provider_authorization(true), unexpected(CredentialError::keyring("locked")));
}

TEST(ProviderCredentials, ReleaseOriginsAreTheRealServices) {
  // No origins are passed here, unlike in tests that direct requests to a local provider, so the
  // defaults apply.
  const ProviderCredentials credentials(std::make_shared<Store>());
  EXPECT_EQ(credentials.provider_base_url(false)->text, "https://api.openai.com/");
  EXPECT_EQ(credentials.provider_base_url(true)->text, "https://api.groq.com/openai");
  EXPECT_EQ(credentials.service_name(), "mirtoai-desktop");
}

}  // namespace
}  // namespace parlune::secrets
