// The page table holds exactly the built files, each decoding to its bytes,
// and names every script by the hash of its exact bytes.
#include "lib/embedded_pages.h"

#include <brotli/decode.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using parlune::pages::embedded_pages;
using parlune::pages::script_hashes;
using ::testing::UnorderedElementsAreArray;

// Unpacks a whole Brotli stream held in memory, in pieces of at most 65536 bytes. A 100000-byte
// file, for instance, would need a second pass for its remaining 34464 bytes.
std::string decode(std::span<const std::uint8_t> stream) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::string out;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  BrotliDecoderResult result;
  do {
    std::uint8_t buffer[65536];
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // The decoder lowers available_out by what it wrote, so the difference is the number of fresh
    // bytes in the buffer.
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // All input is offered at once, so a truncated stream leaves the loop asking for more input and
  // fails here, as a corrupt one does.
  EXPECT_EQ(result, BROTLI_DECODER_RESULT_SUCCESS);
  return out;
}

// The path starts with a slash and is appended to the build directory as it stands. Binary mode
// matters on Windows, where text mode would change line endings and break the byte comparison.
std::string read_built(std::string_view path) {
  std::ifstream in(std::string(PARLUNE_UI_DIST) + std::string(path), std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a script source in the form a content security policy uses, quotes included, so it can be
// compared directly with the entries of script_hashes.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // A digest of 32 bytes becomes 44 Base64 characters, and EVP_EncodeBlock adds a terminating NUL,
  // which makes 45.
  unsigned char base64[45];
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

// The base name of a hashed file: "/assets/main-Ab_3-x9Z.js" -> "/assets/main.js".
std::string base_name(std::string_view path) {
  static const std::regex hashed(R"(^(/assets/[A-Za-z]+)-[A-Za-z0-9_-]{8}(\.js|\.css)$)");
  std::smatch match;
  // The match holds iterators into this string, so it must be a named local that outlives the use
  // of the groups. A path that does not fit the pattern, such as /index.html, is returned
  // unchanged.
  std::string text(path);
  return std::regex_match(text, match, hashed) ? match[1].str() + match[2].str() : text;
}

// Compares names without their hash part, so a rebuild that changes file contents does not break
// the list, while an added, dropped or duplicated file does. Order is left open.
TEST(EmbeddedPages, HoldExactlyTheNineteenFiles) {
  std::vector<std::string> names;
  for (const auto& page : embedded_pages()) names.push_back(base_name(page.path));
  const std::vector<std::string> expected = {"/index.html",
                                             "/settings.html",
                                             "/practice.html",
                                             "/assets/main.js",
                                             "/assets/settings.js",
                                             "/assets/practice.js",
                                             "/assets/styles.js",
                                             "/assets/useAppEvents.js",
                                             "/assets/shell.js",
                                             "/assets/styles.css",
                                             "/assets/useAppEvents.css",
                                             "/assets/shell.css",
                                             "/assets/main.css",
                                             "/assets/settings.css",
                                             "/assets/practice.css",
                                             "/fonts/InterVariable.woff2",
                                             "/fonts/JetBrainsMono.woff2",
                                             "/brand/parlune.svg",
                                             "/brand/parlune.png"};
  EXPECT_THAT(names, UnorderedElementsAreArray(expected));
}

TEST(EmbeddedPages, EachDecodesToTheBuiltFileWithItsContentType) {
  for (const auto& page : embedded_pages()) {
    // Adds the page's path to a failure message, which would otherwise not tell which round of the
    // loop failed.
    SCOPED_TRACE(std::string(page.path));
    EXPECT_EQ(decode(page.brotli), read_built(page.path));
    // Takes the text from the last dot on, so /fonts/InterVariable.woff2 gives .woff2; a path
    // without a dot would make substr throw.
    const auto ext = page.path.substr(page.path.rfind('.'));
    // Any extension not listed falls through to font/woff2, so a new file type needs its own
    // branch here.
    const std::string expected = ext == ".html"  ? "text/html"
                                 : ext == ".js"  ? "text/javascript"
                                 : ext == ".css" ? "text/css"
                                 : ext == ".svg" ? "image/svg+xml"
                                 : ext == ".png" ? "image/png"
                                                 : "font/woff2";
    EXPECT_EQ(page.content_type, expected);
  }
}

TEST(EmbeddedPages, ScriptHashesNameEachScriptsExactBytes) {
  std::vector<std::string> expected;
  for (const auto& page : embedded_pages()) {
    // Hashes the decoded bytes, not the Brotli stream, because a browser checks a script against
    // its policy after decompression.
    if (page.content_type == "text/javascript") expected.push_back(sha256_source(decode(page.brotli)));
  }
  // Matches the six .js names in the list of files above and keeps the comparison below from
  // passing with two empty lists.
  ASSERT_EQ(expected.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(script_hashes().begin(), script_hashes().end()),
              UnorderedElementsAreArray(expected));
}

}  // namespace
