/*
 * Checks the JSON text of stored records in both directions. A small local record is read from a
 * table of good and bad texts, then written and read back. The session and message records are
 * only written, and compared with their exact text, key order included.
 */
#include "db/stored_json.h"

#include <gtest/gtest.h>

#include "db/sessions.h"

namespace parlune::db {
namespace {

struct Sample {
  std::string name;
  std::int64_t at = 0;

  bool operator==(const Sample&) const = default;
};
PARLUNE_RECORD(Sample, name, at)

TEST(StoredJson, TheWholeTextMustBeTheValue) {
  struct Case {
    const char* text;
    bool reads;
  };
  // Whitespace after the value is accepted, but other trailing text, an unfinished object, a
  // missing field or a repeated key makes the read fail.
  const Case cases[] = {
      {R"({"name":"a","at":1})", true},
      {"{\"name\":\"a\",\"at\":1}  \n\r\t", true},
      {"{\"name\":\"a\",\"at\":1} x", false},
      {"{\"name\":\"a\",\"at\":1};", false},
      {"{", false},
      {"", false},
      {R"({"name":"a"})", false},
      {R"({"name":"a","at":1,"name":"b"})", false},
  };
  for (const Case& c : cases) {
    auto read = from_stored_json<Sample>(c.text);
    EXPECT_EQ(read.has_value(), c.reads) << c.text;
    // Each refused text gives the same error, whatever was wrong with it.
    if (!read) {
      EXPECT_EQ(read.error(), DbError::not_found("Data tersimpan tidak valid.")) << c.text;
    }
  }
  // The round trip covers a non-ASCII letter, a quote that needs escaping and a negative number.
  EXPECT_EQ(*from_stored_json<Sample>(to_stored_json(Sample{"é\"", -5})), (Sample{"é\"", -5}));
}

TEST(StoredJson, SessionAndMessageRecordsWriteEveryKeyWithNullForNone) {
  EXPECT_EQ(to_stored_json(SessionRecord{"s", "p", "T", true, false, 10, std::nullopt}),
            R"({"id":"s","profileId":"p","title":"T","saveTranscript":true,"interrupted":false,"startedAt":10,)"
            R"("endedAt":null})");
  EXPECT_EQ(to_stored_json(MessageRecord{7, "s", 2, "interviewer", "hi", std::nullopt, std::nullopt, 120, std::nullopt,
                                         std::nullopt, 99}),
            R"({"id":7,"sessionId":"s","turnSeq":2,"role":"interviewer","content":"hi","provider":null,)"
            R"("model":null,"sttMs":120,"ttftMs":null,"totalMs":null,"createdAt":99})");
}

}  // namespace
}  // namespace parlune::db
