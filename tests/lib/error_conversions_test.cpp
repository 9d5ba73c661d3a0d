/*
 * Converts storage, credential and provider errors to AppError and compares their JSON, character
 * for character, with literals. Four tests hand tables of conversions to expect_rows, which
 * serialises each through app_error_json. The last test covers the forms that take a whole Result:
 * a success must pass through by move and a failure must become the matching AppError. The tests
 * share no state, so their order does not matter.
 */
#include "lib/error_conversions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace parlune::lib {
namespace {

using ai::ProviderError;
using db::DbError;
using secrets::CredentialError;
using secrets::ProviderId;

// The conversion runs while the table is built, so a Row holds the finished AppError, not its
// source error.
struct Row {
  AppError converted;
  std::string json;
};

void expect_rows(const std::initializer_list<Row>& rows) {
  for (const auto& row : rows) {
    // Comparing the dumped text makes key order count: code, messageId, then details. An object
    // type that sorts its keys would put details before messageId and fail. EXPECT lets the
    // remaining rows run after a mismatch.
    EXPECT_EQ(app_error_json(row.converted).dump(), row.json);
  }
}

// The numbers are SQLite result codes. A constraint failure (19) keeps the library's text as
// details, while 13, 8, 11 and 26 select a messageId of their own and drop the text. 1032 is an
// extended code, 4 * 256 + 8, whose low byte is the read-only code 8, so it must map as 8 does.
TEST(ErrorConversions, StorageErrors) {
  expect_rows({
      {map_storage_error(DbError::sqlite(19, "UNIQUE constraint failed: profiles.id")),
       R"({"code":"Database","messageId":"error.database","details":"UNIQUE constraint failed: profiles.id"})"},
      {map_storage_error(DbError::not_found("Data tersimpan tidak valid.")),
       R"({"code":"NotFound","messageId":"error.not_found","details":"Data tersimpan tidak valid."})"},
      {map_storage_error(DbError::join("task cancelled")),
       R"({"code":"Internal","messageId":"error.internal","details":"task cancelled"})"},
      {map_storage_error(DbError::lock_poisoned()), R"({"code":"Database","messageId":"error.database"})"},
      // Why a save failed, in the page's words: the library's text stays in the log.
      {map_storage_error(DbError::sqlite(13, "database or disk is full")),
       R"({"code":"Database","messageId":"error.disk_full"})"},
      {map_storage_error(DbError::sqlite(8, "attempt to write a readonly database")),
       R"({"code":"Database","messageId":"error.saving_off"})"},
      {map_storage_error(DbError::sqlite(1032, "attempt to write a readonly database")),
       R"({"code":"Database","messageId":"error.saving_off"})"},
      {map_storage_error(DbError::sqlite(11, "database disk image is malformed")),
       R"({"code":"Database","messageId":"error.database_damaged"})"},
      {map_storage_error(DbError::sqlite(26, "file is not a database")),
       R"({"code":"Database","messageId":"error.database_damaged"})"},
  });
}

// A missing key puts the provider's name in details. Kinds without text leave the details key out
// instead of sending it empty or null.
TEST(ErrorConversions, SecretErrors) {
  expect_rows({
      {map_secret_error(CredentialError::no_api_key(ProviderId::openAi)),
       R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"OpenAi"})"},
      {map_secret_error(CredentialError::no_api_key(ProviderId::groq)),
       R"({"code":"NoApiKey","messageId":"error.no_api_key","details":"Groq"})"},
      {map_secret_error(CredentialError::keyring("Credential worker failed")),
       R"({"code":"Keyring","messageId":"error.keyring","details":"Credential worker failed"})"},
      {map_secret_error(CredentialError::unauthorized()),
       R"({"code":"Unauthorized","messageId":"error.unauthorized"})"},
      {map_secret_error(CredentialError::rate_limited()), R"({"code":"RateLimited","messageId":"error.rate_limited"})"},
      {map_secret_error(CredentialError::network("provider returned unexpected HTTP status 403")),
       R"({"code":"Network","messageId":"error.network","details":"provider returned unexpected HTTP status 403"})"},
      {map_secret_error(CredentialError::invalid_header()),
       R"({"code":"InvalidHeader","messageId":"error.invalid_header"})"},
      {map_secret_error(CredentialError::empty_key()), R"({"code":"EmptyKey","messageId":"error.empty_key"})"},
  });
}

// The 30 given to rate_limited must not show up in the JSON.
TEST(ErrorConversions, ProviderErrors) {
  expect_rows({
      {map_provider_error(ProviderError::rate_limited(30)),
       R"({"code":"RateLimited","messageId":"error.rate_limited"})"},
      {map_provider_error(ProviderError::timeout()), R"({"code":"Timeout","messageId":"error.timeout"})"},
      {map_provider_error(ProviderError::unauthorized()),
       R"({"code":"Unauthorized","messageId":"error.unauthorized"})"},
      {map_provider_error(ProviderError::model_unavailable()),
       R"({"code":"ModelUnavailable","messageId":"error.model_unavailable"})"},
      {map_provider_error(ProviderError::network("Transcription stream interrupted")),
       R"({"code":"Network","messageId":"error.network","details":"Transcription stream interrupted"})"},
      {map_provider_error(ProviderError::bad_response("failed to parse OpenAI transcription response")),
       R"({"code":"BadResponse","messageId":"error.bad_response","details":"failed to parse OpenAI transcription response"})"},
      {map_provider_error(ProviderError::cancelled()), R"({"code":"Cancelled","messageId":"error.cancelled"})"},
  });
}

// The messageId cannot be derived from the code alone: Storage and Response here go with ids under
// error.account.
TEST(ErrorConversions, FixedKindConversions) {
  expect_rows({
      {window_error("channel closed"), R"({"code":"Window","messageId":"error.window","details":"channel closed"})"},
      {pipeline_error("no available capacity"),
       R"({"code":"Pipeline","messageId":"error.pipeline","details":"no available capacity"})"},
      {internal_error(), R"({"code":"Internal","messageId":"error.internal"})"},
      {account_storage_error(), R"({"code":"Storage","messageId":"error.account.Storage"})"},
      {account_response_error(), R"({"code":"Response","messageId":"error.account.Response"})"},
  });
}

TEST(ErrorConversions, MappingFormsMoveSuccessThroughAndConvertFailures) {
  // unique_ptr cannot be copied, so this compiles only if map_storage_result moves the value
  // through.
  auto value = std::make_unique<int>(7);
  // Taken before the moves, because value is null after them.
  const int* address = value.get();
  Result<std::unique_ptr<int>, DbError> stored = std::move(value);
  auto mapped = map_storage_result(std::move(stored));
  // ASSERT ends the test on failure, since the next line dereferences mapped.
  ASSERT_TRUE(mapped.has_value());
  EXPECT_EQ(mapped->get(), address);  // the same object, not a copy

  Result<int, CredentialError> secret = unexpected(CredentialError::empty_key());
  EXPECT_EQ(map_secret_result(std::move(secret)).error(),
            lib::plain_error(lib::ErrorKind::EmptyKey, "error.empty_key"));

  // With a void Result there is no value to carry, so this covers the form where just the error is
  // converted.
  Result<void, ProviderError> provider = unexpected(ProviderError::cancelled());
  EXPECT_EQ(map_provider_result(std::move(provider)).error(),
            lib::plain_error(lib::ErrorKind::Cancelled, "error.cancelled"));
}

}  // namespace
}  // namespace parlune::lib
