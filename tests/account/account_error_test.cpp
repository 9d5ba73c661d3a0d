#include "account/account_error.h"

#include <gtest/gtest.h>

namespace parlune::account {
namespace {

// Each account kind reaches the page under its own name, never as a stand-in.
TEST(AccountError, EveryKindIsWrittenUnderItsOwnName) {
  for (int i = 0; i <= static_cast<int>(AccountErrorKind::ShareTooLarge); ++i) {
    const auto kind = static_cast<AccountErrorKind>(i);
    const auto error = account_error(kind);
    EXPECT_EQ(lib::kind_word(error.kind), kind_name(kind));
    EXPECT_EQ(error.message_id, "error.account." + std::string(kind_name(kind)));
  }
}

}  // namespace
}  // namespace parlune::account
