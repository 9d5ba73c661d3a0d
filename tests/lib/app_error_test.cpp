/*
 * Pins how an AppError turns into text, both as the JSON object that callers receive and as the
 * one-line display form, and how the helper constructors fill its kind, message id and optional
 * details. The JSON is produced along two paths, a document builder and a streaming writer, and
 * both must give the same bytes. The kind words are also read back into kinds.
 */
#include "lib/app_error.h"

#include <gtest/gtest.h>

#include <string>

namespace parlune::lib {
namespace {

// One error with the exact JSON and display text it must produce; the JSON is compared as a
// string, so key order counts too.
struct Written {
  AppError error;
  std::string json;
  std::string display;
};

TEST(AppError, JsonAndDisplayForms) {
  // Details that are absent and details that are empty differ: the first case has no details key
  // and no parentheses, while the last keeps "details":"" and ends in " ()". The Network case
  // holds quotes, a backslash and a line break, which the JSON escapes and the display form passes
  // through unchanged.
  const Written cases[] = {
      {lib::plain_error(lib::ErrorKind::Window, "error.window"), R"({"code":"Window","messageId":"error.window"})",
       "Window: error.window"},
      {lib::detailed_error(lib::ErrorKind::Validation, "error.internal", "Preset tidak valid."),
       R"({"code":"Validation","messageId":"error.internal","details":"Preset tidak valid."})",
       "Validation: error.internal (Preset tidak valid.)"},
      {lib::detailed_error(lib::ErrorKind::Network, "error.network", "say \"hi\"\\\nnext"),
       R"({"code":"Network","messageId":"error.network","details":"say \"hi\"\\\nnext"})",
       "Network: error.network (say \"hi\"\\\nnext)"},
      {lib::detailed_error(lib::ErrorKind::Internal, "error.internal", ""),
       R"({"code":"Internal","messageId":"error.internal","details":""})", "Internal: error.internal ()"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(app_error_json(c.error).dump(), c.json);
    json::Writer writer;
    write_app_error(writer, c.error);
    EXPECT_EQ(writer.text(), c.json);
    EXPECT_EQ(app_error_text(c.error), c.display);
  }
}

// Assigning the error to a payload member uses its JSON conversion, and the ordered type keeps
// requestId ahead of error, where plain nlohmann::json would sort the keys.
TEST(AppError, SitsInsideAnOrderedPayload) {
  nlohmann::ordered_json payload;
  payload["requestId"] = "r1";
  payload["error"] = lib::plain_error(lib::ErrorKind::Timeout, "error.timeout");
  EXPECT_EQ(payload.dump(), R"({"requestId":"r1","error":{"code":"Timeout","messageId":"error.timeout"}})");
}

TEST(AppError, ConstructorsAndFamilies) {
  // The family helpers add their own prefix: practice_error("runMissing") gives
  // error.practice.runMissing, while account_error appends the word of its kind. Of these families
  // analysis_error alone also fills the details, so "stale" yields the message id
  // error.analysis.stale with the details analysis.stale.
  const struct {
    AppError built;
    AppError expected;
  } cases[] = {
      {lib::detailed_error(lib::ErrorKind::NotSaved, "error.session_not_saved", "x"),
       {ErrorKind::NotSaved, "error.session_not_saved", "x"}},
      {lib::plain_error(lib::ErrorKind::LocalModel, "error.internal"), {ErrorKind::LocalModel, "error.internal", {}}},
      {lib::plain_error(lib::ErrorKind::VoiceFollow, "error.voiceFollow.busy"),
       {ErrorKind::VoiceFollow, "error.voiceFollow.busy", {}}},
      {account_error(lib::ErrorKind::Storage), {ErrorKind::Storage, "error.account.Storage", {}}},
      {account_error(lib::ErrorKind::GoogleCancelled),
       {ErrorKind::GoogleCancelled, "error.account.GoogleCancelled", {}}},
      {practice_error("runMissing"), {ErrorKind::Practice, "error.practice.runMissing", {}}},
      {voice_follow_error("microphone"), {ErrorKind::VoiceFollow, "error.voiceFollow.microphone", {}}},
      {analysis_error("stale"), {ErrorKind::JobAnalysis, "error.analysis.stale", "analysis.stale"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built, c.expected) << app_error_text(c.built);
  }
}

// The kinds are a closed set: each word names its kind back, and a word outside
// the set names none, so it cannot be written.
TEST(AppError, KindWordsAreTheClosedSet) {
  // The cast relies on the enumerators counting up from 0 in step with the word list.
  for (std::size_t i = 0; i < kErrorKindWords.size(); ++i) {
    const auto kind = static_cast<ErrorKind>(i);
    EXPECT_EQ(error_kind_named(kind_word(kind)), kind) << kind_word(kind);
  }
  // These cover an unknown word, wrong case, an empty word and a trailing space, so the lookup may
  // neither fold case nor trim.
  for (const char* word : {"Provider", "validation", "", "Validation "})
    EXPECT_EQ(error_kind_named(word), std::nullopt) << word;
}

}  // namespace
}  // namespace parlune::lib
