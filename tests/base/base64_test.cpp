#include "base/base64.h"

#include <gtest/gtest.h>

namespace parlune::base {
namespace {

TEST(Base64Decode, OnlyTheCanonicalFormDecodes) {
  EXPECT_EQ(base64_decode(""), "");
  EXPECT_EQ(base64_decode("QQ=="), "A");
  EXPECT_EQ(base64_decode("+/8="), "\xfb\xff");
  EXPECT_EQ(base64_decode(base64_encode("any bytes \x01\xff")), "any bytes \x01\xff");
  for (const char* refused : {"QR==", "QQ=", "QQ", "QU JD", "QQ==QQ==", "-_8=", "QQ==\n"}) {
    EXPECT_FALSE(base64_decode(refused)) << refused;
  }
}

}  // namespace
}  // namespace parlune::base
