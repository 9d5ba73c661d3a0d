#include "session/orchestrator/question_like.h"

#include <gtest/gtest.h>

namespace parlune::session {
namespace {

TEST(QuestionLike, ReadsQuestionsAndStatementsInBothLanguages) {
  struct Case {
    const char* text;
    bool question;
  };
  const Case cases[] = {
      {"What I did was plan the release.", false},  // a statement about oneself
      {"What I did?", true},                        // the question mark wins
      {"Why?", false},                              // one word
      {"Really though?", true},
      {"how are you", true},
      {"however we go", false},  // an opening must end at a space
      {"Tell me about", true},
      {"tell me", false},  // exactly two words without a question mark
      {"Walk me through", true},
      {"  Explain\u3000the design  ", true},
      {"Bagaimana kami menguji aplikasi itu", false},
      {"Apa yang saya kerjakan kemarin", false},
      {"Jelaskan arsitektur sistem Anda", true},
      {"Tolong ceritakan pengalaman Anda", true},
      {"I built the billing service", false},
      {"", false},
      {"   ?", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_question_like(c.text), c.question) << c.text;
}

TEST(QuestionLike, AcknowledgementsArePrefixesInAnyCase) {
  EXPECT_TRUE(starts_with_acknowledgement("Thanks, that helps"));
  EXPECT_TRUE(starts_with_acknowledgement("TERIMA KASIH"));
  EXPECT_TRUE(starts_with_acknowledgement("okay so"));
  EXPECT_FALSE(starts_with_acknowledgement("so okay"));
}

}  // namespace
}  // namespace parlune::session
