/*
 * Serves the embedded pages through serve_page and checks path, content type, body and the content
 * security policy that goes with HTML. The expected script hashes are computed here from the
 * served bodies, so policy and content are checked against each other. directive picks one
 * directive's sources out of a policy for comparison. The later tests cover path fallback, nonces
 * filled in by page_csp, and the error results.
 */
#include "lib/page_serving.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "lib/app_config.h"

namespace parlune::lib {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::string configured_csp() { return parse_app_config(application_configuration_document())->csp; }

// Builds a policy source of the form 'sha256-<base64>', quotes included, from the exact bytes a
// browser would hash.
std::string sha256_source(const std::string& bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  // 32 digest bytes encode to 44 characters, and EVP_EncodeBlock adds a terminating zero, so 45 of
  // the 64 bytes are used and the string constructor below finds its end.
  unsigned char base64[64];
  EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64)) + "'";
}

// For "default-src 'self'; img-src 'self' data:" and "img-src" this returns 'self' and data:. An
// absent directive gives an empty list. Sources of a repeated directive are appended, so an exact
// comparison notices the repeat.
std::vector<std::string> directive(const std::string& header, const std::string& name) {
  std::vector<std::string> sources;
  // start moves past each "; ". For the last part end is the header size, so start becomes size +
  // 2 and the loop ends.
  for (std::size_t start = 0; start <= header.size();) {
    auto end = header.find("; ", start);
    if (end == std::string::npos) end = header.size();
    const std::string part = header.substr(start, end - start);
    start = end + 2;
    // The space after the name keeps script-src from matching a longer name such as
    // script-src-elem.
    if (!part.starts_with(name + " ")) continue;
    std::size_t at = name.size() + 1;
    while (at < part.size()) {
      auto space = part.find(' ', at);
      if (space == std::string::npos) space = part.size();
      sources.push_back(part.substr(at, space - at));
      at = space + 1;
    }
  }
  return sources;
}

TEST(PageServing, EveryEmbeddedFileIsServedWithItsType) {
  const auto table = embedded_page_table();
  // 19 is the seven fixed paths below plus six scripts and six styles, counted at the end. Adding
  // or removing an embedded file means changing these numbers together.
  ASSERT_EQ(table.files.size(), 19u);
  const std::set<std::string> fixed{"/index.html",
                                    "/settings.html",
                                    "/practice.html",
                                    "/fonts/InterVariable.woff2",
                                    "/fonts/JetBrainsMono.woff2",
                                    "/brand/parlune.svg",
                                    "/brand/parlune.png"};
  std::size_t scripts = 0;
  std::size_t styles = 0;
  for (const auto& file : table.files) {
    auto served = serve_page(table, configured_csp(), file.path);
    // The streamed error() is evaluated only when the assertion fails, so it is not read on a
    // success.
    ASSERT_TRUE(served) << served.error();
    EXPECT_EQ(served->path, file.path);
    EXPECT_FALSE(served->body.empty()) << file.path;
    const std::string path(file.path);
    if (path.ends_with(".js")) {
      ++scripts;
      EXPECT_EQ(served->content_type, "text/javascript");
    } else if (path.ends_with(".css")) {
      ++styles;
      EXPECT_EQ(served->content_type, "text/css");
    } else if (path.ends_with(".svg")) {
      EXPECT_EQ(served->content_type, "image/svg+xml");
    } else if (path.ends_with(".png")) {
      EXPECT_EQ(served->content_type, "image/png");
      // A PNG file starts with the byte 0x89 followed by the letters PNG, so this shows that the
      // body is the image data itself.
      EXPECT_EQ(served->body.substr(1, 3), "PNG");
    } else if (path.ends_with(".woff2")) {
      EXPECT_EQ(served->content_type, "font/woff2");
    } else {
      EXPECT_EQ(served->content_type, "text/html");
    }
    // The policy goes with HTML and with no other type.
    EXPECT_EQ(served->csp.has_value(), served->content_type == "text/html") << path;
    if (!path.ends_with(".js") && !path.ends_with(".css")) {
      EXPECT_TRUE(fixed.contains(path)) << path;
    }
  }
  EXPECT_EQ(scripts, 6u);
  EXPECT_EQ(styles, 6u);
}

// Each page's script-src must list 'self' and one hash per served script, no more and no fewer,
// including scripts that the page itself may not load.
TEST(PageServing, PolicyNamesExactlyTheSixServedScripts) {
  const auto table = embedded_page_table();
  std::vector<std::string> expected{"'self'"};
  for (const auto& file : table.files) {
    if (!std::string(file.path).ends_with(".js")) continue;
    expected.push_back(sha256_source(serve_page(table, configured_csp(), file.path)->body));
  }
  for (const char* page : {"/index.html", "/settings.html", "/practice.html"}) {
    const auto csp = *serve_page(table, configured_csp(), page)->csp;
    auto scripts = directive(csp, "script-src");
    // Both lists are sorted from the second element on: 'self' has to come first, while the order
    // of the hashes is left open.
    std::sort(scripts.begin() + 1, scripts.end());
    std::sort(expected.begin() + 1, expected.end());
    EXPECT_EQ(scripts, expected) << page;
    EXPECT_EQ(directive(csp, "default-src"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(directive(csp, "style-src"), (std::vector<std::string>{"'self'", "'unsafe-inline'"}));
    EXPECT_EQ(directive(csp, "font-src"), std::vector<std::string>{"'self'"});
    EXPECT_EQ(directive(csp, "img-src"), (std::vector<std::string>{"'self'", "data:"}));
    EXPECT_EQ(directive(csp, "media-src"), (std::vector<std::string>{"'self'", "blob:"}));
    EXPECT_EQ(directive(csp, "connect-src"), std::vector<std::string>{"ipc:"});
    // page_csp adds a nonce where a page holds a placeholder, so none is expected in the policies
    // of these pages.
    EXPECT_THAT(csp, Not(HasSubstr("nonce")));
  }
}

// A name without its extension finds the page, a query is ignored, and an unknown path gets
// index.html, even one ending in .js.
TEST(PageServing, PathsFallBackToThePageTheyName) {
  const auto table = embedded_page_table();
  const struct {
    const char* asked;
    const char* served;
  } cases[] = {
      {"/settings", "/settings.html"},
      {"/practice", "/practice.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/no/such/file.js", "/index.html"},
      {"/practice.html?plan=1", "/practice.html"},
      {"/brand/parlune.png", "/brand/parlune.png"},
  };
  for (const auto& c : cases) {
    auto served = serve_page(table, configured_csp(), c.asked);
    ASSERT_TRUE(served) << c.asked;
    EXPECT_EQ(served->path, c.served) << c.asked;
    // The policy depends on the file served, not on the path asked for: /no/such/file.js gets
    // index.html and so has one.
    EXPECT_EQ(served->csp.has_value(), std::string(c.served).ends_with(".html")) << c.asked;
  }
}

TEST(PageServing, NoncesAreFreshPerResponseAndOnlyWherePlaceholdersAre) {
  std::string page = std::string("<script nonce=\"") + std::string(kScriptNoncePlaceholder) +
                     "\"></script><style nonce=\"" + std::string(kStyleNoncePlaceholder) + "\"></style>";
  // Copied first, because page_csp replaces the placeholders inside the text it is given.
  std::string again = page;
  const std::string_view hashes[] = {"'sha256-abc='"};
  const auto first = page_csp("default-src 'self'; style-src 'unsafe-inline'", page, hashes);
  const auto second = page_csp("default-src 'self'; style-src 'unsafe-inline'", again, hashes);
  EXPECT_THAT(page, Not(HasSubstr(std::string(kScriptNoncePlaceholder))));
  const auto scripts = directive(first, "script-src");
  // The given policy has no script-src, so page_csp has to create it: 'self', the nonce, then the
  // hash.
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_EQ(scripts[0], "'self'");
  EXPECT_THAT(scripts[1], StartsWith("'nonce-"));
  EXPECT_EQ(scripts[2], "'sha256-abc='");
  // Drops the 7 characters of 'nonce- and the closing quote, 8 in total, and looks for the bare
  // value in the rewritten page.
  EXPECT_THAT(page, HasSubstr(scripts[1].substr(7, scripts[1].size() - 8)));
  EXPECT_NE(scripts[1], directive(second, "script-src")[1]);
  const auto styles = directive(first, "style-src");
  ASSERT_EQ(styles.size(), 3u);
  EXPECT_THAT(styles[2], StartsWith("'nonce-"));

  std::string plain = "<p>no placeholders</p>";
  // With neither placeholders nor hashes the policy comes back unchanged.
  EXPECT_EQ(page_csp("default-src 'self'", plain, {}), "default-src 'self'");
}

// An empty table has no index.html to fall back to, so the error names the path asked for. A page
// whose stored bytes cannot be unpacked gives an error, not an empty body.
TEST(PageServing, MissingOverlayPageAndBrokenStreamsAreErrors) {
  EXPECT_EQ(serve_page(PageTable{}, "", "/x").error(), "asset not found: /x");
  const std::uint8_t broken[] = {1, 2, 3};
  const pages::EmbeddedPage files[] = {{"/index.html", "text/html", broken}};
  EXPECT_THAT(serve_page(PageTable{files, {}}, "", "/").error(), HasSubstr("cannot be read"));
}

}  // namespace
}  // namespace parlune::lib
