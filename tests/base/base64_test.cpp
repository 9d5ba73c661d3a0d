#include "base/base64.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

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

// A big input is encoded in bands side by side: OpenSSL's text of the whole,
// at sizes whose bands end inside a group or end the input with padding.
TEST(Base64Encode, BigInputsGiveTheTextOfTheWhole) {
  std::mt19937 random(5);
  for (const std::size_t size :
       {std::size_t{1} << 20, std::size_t{1'300'001}, std::size_t{1'300'002}, std::size_t{3'000'000}}) {
    std::string bytes(size, '\0');
    for (auto& byte : bytes) byte = static_cast<char>(random());
    std::string expected(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(size));
    expected.resize(static_cast<std::size_t>(length));
    EXPECT_TRUE(base64_encode(bytes) == expected) << size << " bytes";
  }
}

}  // namespace
}  // namespace parlune::base
