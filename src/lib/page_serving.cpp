/*
 * Turns a request path into a finished response. serve_page falls back through variants of the
 * path until a table entry matches, decodes that entry's Brotli stream and, for HTML, lets
 * page_csp write nonces into the body and the same nonces into the policy. Body and policy of one
 * response must therefore come from the same call. The policy is held as a list of directives,
 * parsed from the configured text, extended and then joined again. A missing entry or an
 * undecodable stream comes back as an error text.
 */
#include "lib/page_serving.h"

#include <brotli/decode.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace parlune::lib {
namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

// Pieces lose their outer spaces and blank pieces are dropped: "a; ;b" split at ';' gives "a" and
// "b".
std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // start may equal the size after a trailing separator; that turn yields an empty piece, which is
  // dropped, and moves start past the end.
  while (start <= text.size()) {
    auto end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(start, end - start);
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    if (!part.empty()) parts.emplace_back(part);
    start = end + 1;
  }
  return parts;
}

std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> directives;
  for (const auto& text : split(policy, ';')) {
    auto words = split(text, ' ');
    // split drops blank pieces, so each text holds at least one word and words.front() exists.
    Directive directive{words.front(), {}};
    directive.sources.assign(words.begin() + 1, words.end());
    directives.push_back(std::move(directive));
  }
  return directives;
}

// 64 random bits written as decimal digits. When the random source fails the program stops,
// because a predictable nonce would let injected scripts match the policy.
std::string fresh_nonce() {
  std::uint64_t value = 0;
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) != 1) std::abort();
  return std::to_string(value);
}

// Replaces every placeholder with its own fresh nonce.
std::vector<std::string> replace_nonces(std::string& page, std::string_view placeholder) {
  std::vector<std::string> nonces;
  for (auto at = page.find(placeholder); at != std::string::npos; at = page.find(placeholder, at)) {
    nonces.push_back(fresh_nonce());
    page.replace(at, placeholder.size(), nonces.back());
    // The search resumes behind the inserted nonce, so replaced text is not scanned again.
    at += nonces.back().size();
  }
  return nonces;
}

void extend(std::vector<Directive>& directives, std::string_view name, const std::vector<std::string>& nonces,
            std::span<const std::string_view> hashes) {
  // With nothing to add, the directive stays as configured. Creating an empty one here would
  // switch off the browser's fall-back to default-src.
  if (nonces.empty() && hashes.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(), [&](const Directive& d) { return d.name == name; });
  // insert may move the elements, so the iterator is taken from its result.
  if (it == directives.end()) it = directives.insert(directives.end(), Directive{std::string(name), {}});
  // A directive created here no longer inherits from default-src, so the page's own files must be
  // allowed by name; an existing 'self' is not doubled.
  if (std::find(it->sources.begin(), it->sources.end(), "'self'") == it->sources.end()) {
    it->sources.emplace_back("'self'");
  }
  for (const auto& nonce : nonces) it->sources.push_back("'nonce-" + nonce + "'");
  for (const auto& hash : hashes) it->sources.emplace_back(hash);
}

// The result points into the table's files, not to a copy; null means no entry has exactly this
// path.
const pages::EmbeddedPage* find(const PageTable& table, std::string_view path) {
  auto it = std::find_if(table.files.begin(), table.files.end(),
                         [&](const pages::EmbeddedPage& file) { return file.path == path; });
  return it == table.files.end() ? nullptr : &*it;
}

}  // namespace

PageTable embedded_page_table() { return PageTable{pages::embedded_pages(), pages::script_hashes()}; }

Result<std::string, std::string> brotli_decode(std::span<const std::uint8_t> stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), BrotliDecoderDestroyInstance);
  if (!decoder) return unexpected(std::string("brotli decoder could not be created"));
  std::string out;
  const std::uint8_t* next_in = stream.data();
  std::size_t available_in = stream.size();
  std::uint8_t buffer[16384];
  // Each turn offers the whole buffer again while the decoder itself advances next_in and
  // available_in. A 40000-byte page comes out as 16384, 16384 and 7232 bytes.
  while (true) {
    std::uint8_t* next_out = buffer;
    std::size_t available_out = sizeof buffer;
    const auto status =
        BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // Appended before the status is looked at, since the call that reports success can also
    // deliver the last bytes.
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (status == BROTLI_DECODER_RESULT_SUCCESS) return out;
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole stream was handed over at the start, so a wish for more input means it was cut
    // short.
    if (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return unexpected(std::string("brotli stream ends early"));
    return unexpected(std::string(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get()))));
  }
}

std::string page_csp(std::string_view configured_csp, std::string& page,
                     std::span<const std::string_view> script_hashes) {
  // For example, "default-src 'self'" with one script nonce 42, no style nonce and no hashes
  // becomes "default-src 'self'; script-src 'self' 'nonce-42'".
  auto directives = parse_policy(configured_csp);
  extend(directives, "script-src", replace_nonces(page, kScriptNoncePlaceholder), script_hashes);
  extend(directives, "style-src", replace_nonces(page, kStyleNoncePlaceholder), {});
  std::string header;
  for (const auto& directive : directives) {
    if (!header.empty()) header += "; ";
    header += directive.name;
    for (const auto& source : directive.sources) header += " " + source;
  }
  return header;
}

Result<platform::ServedPage, std::string> serve_page(const PageTable& table, std::string_view configured_csp,
                                                     std::string_view request_path) {
  // Query and fragment play no part in the lookup; without either, find_first_of gives npos and
  // the whole path is kept.
  std::string path(request_path.substr(0, request_path.find_first_of("?#")));
  if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
  if (path == "/") path = "/index.html";
  const pages::EmbeddedPage* file = find(table, path);
  if (!file) file = find(table, path + ".html");
  if (!file) file = find(table, path + "/index.html");
  if (!file) file = find(table, "/index.html");
  // Reached only when the table lacks "/index.html" too, since an unknown path otherwise gets that
  // page.
  if (!file) return unexpected("asset not found: " + path);

  auto body = brotli_decode(file->brotli);
  if (!body) return unexpected("asset " + std::string(file->path) + " cannot be read: " + body.error());
  platform::ServedPage served{std::string(file->path), std::string(file->content_type), std::move(*body), std::nullopt};
  // The body must already be in place, because page_csp edits it while building the policy.
  if (served.content_type == "text/html") served.csp = page_csp(configured_csp, served.body, table.script_hashes);
  return served;
}

}  // namespace parlune::lib
