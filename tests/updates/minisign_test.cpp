// The verifier against signatures the minisign CLI makes with the test build's
// key: both algorithms pass, and every kind of tampering is refused.
#include "updates/minisign.h"

#include <gtest/gtest.h>

#include "support/release_signing.h"
#include "support/temp_dir.h"
#include "updates/semver.h"

namespace parlune::updates::minisign {
namespace {

// The signed bytes beside the text of their signature file, so a test can alter one and keep the
// other.
struct Signed {
  std::string bytes;
  std::string signature_file;
};

class MinisignTest : public ::testing::Test {
 protected:
  // Signs 3000 random bytes through a file, since the signing helper takes a path. Without
  // `legacy` the signature is of the prehashed kind.
  Signed make(bool legacy, const std::string& comment = "version:0.2.51") {
    const auto file = folder.path() / "installer.exe";
    Signed made{test::random_bytes(3000), {}};
    test::write_file(file, made.bytes);
    made.signature_file = test::sign_file(file, {.trusted_comment = comment, .legacy = legacy});
    return made;
  }
  PublicKey key() { return *read_public_key(test::read_file(test::update_public_key_file())); }

  test::TempDir folder;
};

TEST_F(MinisignTest, AcceptsPrehashedAndLegacySignaturesOfTheCli) {
  for (const bool legacy : {false, true}) {
    const auto made = make(legacy);
    auto signature = read_signature(made.signature_file);
    ASSERT_TRUE(signature) << signature.error().reason;
    EXPECT_EQ(signature->prehashed, !legacy);
    EXPECT_EQ(signature->trusted_comment, "version:0.2.51");
    EXPECT_TRUE(verify(key(), *signature, made.bytes)) << legacy;
  }
}

TEST_F(MinisignTest, RefusesEveryTampering) {
  const auto made = make(false);
  const auto signature = *read_signature(made.signature_file);

  auto changed = made.bytes;
  // Flips a single bit in the middle of the file.
  changed[1234] ^= 1;
  EXPECT_FALSE(verify(key(), signature, changed));
  EXPECT_FALSE(verify(key(), signature, made.bytes.substr(1)));

  auto comment = signature;
  // The file's own bytes still match here; only the global signature, which covers the trusted
  // comment, can give the change away.
  comment.trusted_comment = "version:0.2.52";
  EXPECT_FALSE(verify(key(), comment, made.bytes));

  const auto other = test::make_key_pair(folder.path() / "other");
  const auto other_key = *read_public_key(test::read_file(other.public_file));
  EXPECT_FALSE(verify(other_key, signature, made.bytes));
  // Our key id over another key's bytes.
  auto borrowed = other_key;
  // With a matching key id the verifier cannot refuse on the id alone and has to check the
  // signature itself.
  borrowed.key_id = key().key_id;
  EXPECT_FALSE(verify(borrowed, signature, made.bytes));
}

TEST_F(MinisignTest, RefusesFilesThatDoNotReadAsMinisign) {
  const auto made = make(false);
  // Gives one line without its line break: 0 is the untrusted comment, 1 the signature, 2 the
  // trusted comment and 3 the global signature.
  const auto line = [&](int index) {
    std::string_view text = made.signature_file;
    for (int i = 0; i < index; ++i) text.remove_prefix(text.find('\n') + 1);
    return std::string(text.substr(0, text.find('\n')));
  };
  auto record = *decode_base64(line(1));
  record[1] = 'X';  // another algorithm id
  const std::string head = line(0) + "\n";
  const std::string tail = line(2) + "\n" + line(3) + "\n";
  // Each text breaks one thing. Dropping four characters leaves Base64 that still decodes, but to
  // 72 bytes instead of 74, so the length has to be checked as well.
  const std::vector<std::string> refused = {
      head + test::base64(record) + "\n" + tail,
      head + line(1).substr(0, line(1).size() - 4) + "\n" + tail,  // truncated Base64
      head + line(1) + "\n" + line(2) + "\n",                      // no global signature
      head + line(1) + "\n" + "untrusted comment: x\n" + line(3) + "\n",
      "",
  };
  for (const auto& text : refused) EXPECT_FALSE(read_signature(text)) << text;
  // The unchanged text reads, so the refusals above come from the changes.
  EXPECT_TRUE(read_signature(made.signature_file));
  // Missing padding, padding too many and a leading blank are refused, not repaired.
  EXPECT_FALSE(decode_base64("QUJ"));
  EXPECT_FALSE(decode_base64("QUJ=="));
  EXPECT_FALSE(decode_base64(" QUJD"));
  EXPECT_EQ(decode_base64("QUJD"), "ABC");
}

TEST(CommittedReleaseKey, ReadsAsAMinisignKey) {
  const auto text = test::read_file(PARLUNE_SOURCE_DIR "/packaging/updater.pub");
  EXPECT_EQ(text.size(), 113u);
  // 113 bytes make 38 groups of three, the last one padded, and 38 × 4 is 152.
  EXPECT_EQ(test::base64(text).size(), 152u);
  EXPECT_TRUE(read_public_key(text));
}

TEST(SignedVersion, FirstVersionFieldMustEqualTheVersionInEveryPart) {
  // Fields are split at tabs and have to begin with "version:" exactly. Leading v's are dropped;
  // beyond that a pre-release, build metadata or an extra zero makes the version a different one.
  struct Case {
    const char* comment;
    bool matches;
  } cases[] = {
      {"timestamp:1\tfile:a.exe\tversion:0.2.51", true},
      {"version:v0.2.51", true},
      {"version:vvv0.2.51", true},
      {"version:0.2.52", false},
      {"version:0.2.51-rc.1", false},
      {"version:0.2.51+build", false},
      {"version:0.2.051", false},
      {"file:a.exe", false},
      {"version: 0.2.51", false},
      {"xversion:0.2.51", false},
      {"version:0.2.50\tversion:0.2.51", false},  // only the first counts
  };
  for (const auto& c : cases) EXPECT_EQ(signed_version_matches(c.comment, "0.2.51"), c.matches) << c.comment;
}

TEST(SemVerOrder, FollowsPrecedenceAndRefusesWhatIsNotSemVer) {
  // Covers the rules in turn: more fields rank higher (alpha, alpha.1), numbers rank below words
  // (alpha.1, alpha.beta), numbers compare by value (beta.2, beta.11), and a release follows its
  // candidates. 0.2.52 comes before 0.10.0 because 2 is less than 10.
  const char* ascending[] = {"0.2.51-alpha",  "0.2.51-alpha.1", "0.2.51-alpha.beta",
                             "0.2.51-beta.2", "0.2.51-beta.11", "0.2.51-rc.1",
                             "0.2.51",        "0.2.52",         "0.10.0",
                             "1.0.0"};
  // Comparing neighbours is enough for the chain; the bound keeps i + 1 inside the array.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_EQ(precedence(*parse_semver(ascending[i]), *parse_semver(ascending[i + 1])), std::strong_ordering::less)
        << ascending[i];
  }
  // Build metadata parses but has no part in the order.
  EXPECT_EQ(precedence(*parse_semver("1.0.0+a"), *parse_semver("1.0.0+b")), std::strong_ordering::equal);
  for (const char* bad : {"v1.0.0", "1.0", "1.0.0.0", "01.0.0", "1.0.0-01", "1.0.0-", "1.0.0+", "1..0", ""}) {
    EXPECT_FALSE(parse_semver(bad)) << bad;
  }
}

}  // namespace
}  // namespace parlune::updates::minisign
