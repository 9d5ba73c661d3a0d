/*
 * Reads minisign key and signature files and checks bytes against them with libsodium.
 * read_public_key and read_signature split the text into lines, decode the Base64 ones and cut
 * fixed offsets out of the records once their exact size is known. verify takes the two parsed
 * structs and the bytes. signed_version_matches reads the trusted comment, which proves nothing
 * until verify has succeeded, so a caller must run verify first.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "updates/semver.h"

namespace parlune::updates::minisign {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// BLAKE2b reads the bytes in pieces of this size.
constexpr std::size_t kHashPiece = 1 << 20;

Refusal refuse(std::string reason) { return Refusal{std::move(reason)}; }

// sodium_init() gives 0 on the first start and 1 when already started, so only a negative result
// is a failure. The static keeps the answer, a failure included, for the rest of the process.
bool sodium_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// The lines of a file, each ended by LF (a last line may lack it; a CR before LF is dropped).
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // The views point into `text`, which must outlive them. "a\n\nb\n" gives three lines, "a", ""
  // and "b": an inner empty line counts, the last LF adds none.
  while (!text.empty()) {
    const auto end = text.find('\n');
    auto line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // Must come before the next step: npos + 1 wraps to 0, and the last line would be read for
    // ever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Copies exactly N bytes without a check, so callers test the record's size first.
template <std::size_t N>
void take(std::array<std::uint8_t, N>& into, std::string_view bytes) {
  std::memcpy(into.data(), bytes.data(), N);
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  if (!sodium_ready() || text.empty()) return std::nullopt;
  // An upper bound, cut to the real length below: 56 characters get 45 bytes for a 42-byte key
  // record.
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // No characters are ignored, so a space or line break stops the decoder. Because it is given
  // `end`, it can succeed after stopping early; comparing `end` with the end of the text catches
  // that.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

Result<PublicKey, Refusal> read_public_key(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 2 || !lines[0].starts_with(kUntrusted)) return unexpected(refuse("not a key file of two lines"));
  const auto record = decode_base64(lines[1]);
  if (!record || record->size() != 42) return unexpected(refuse("key record is not 42 bytes of Base64"));
  if (!record->starts_with("Ed")) return unexpected(refuse("key algorithm is not Ed25519"));
  PublicKey key;
  take(key.key_id, std::string_view(*record).substr(2, 8));
  take(key.key, std::string_view(*record).substr(10, 32));
  return key;
}

Result<Signature, Refusal> read_signature(std::string_view file_text) {
  const auto lines = lines_of(file_text);
  if (lines.size() != 4 || !lines[0].starts_with(kUntrusted) || !lines[2].starts_with(kTrusted)) {
    return unexpected(refuse("not a signature file of four lines"));
  }
  const auto record = decode_base64(lines[1]);
  if (!record || record->size() != 74) return unexpected(refuse("signature record is not 74 bytes of Base64"));
  Signature signature;
  if (record->starts_with("ED")) {
    signature.prehashed = true;
  } else if (!record->starts_with("Ed")) {
    return unexpected(refuse("unknown signature algorithm"));
  }
  take(signature.key_id, std::string_view(*record).substr(2, 8));
  take(signature.signature, std::string_view(*record).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto global = decode_base64(lines[3]);
  if (!global || global->size() != 64) return unexpected(refuse("global signature is not 64 bytes of Base64"));
  take(signature.global_signature, *global);
  return signature;
}

Result<void, Refusal> verify(const PublicKey& key, const Signature& signature, std::string_view bytes) {
  if (!sodium_ready()) return unexpected(refuse("libsodium could not start"));
  // The id only gives a clearer reason early; the proof is the signature check with the key
  // itself.
  if (key.key_id != signature.key_id) return unexpected(refuse("signed with another key"));
  int checked = -1;
  if (signature.prehashed) {
    crypto_generichash_state state;
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash_init(&state, nullptr, 0, digest.size());
    // 2.5 MiB takes three updates, the last of 0.5 MiB as substr stops at the end; empty input
    // takes none and still has a digest.
    for (std::size_t at = 0; at < bytes.size(); at += kHashPiece) {
      const auto piece = bytes.substr(at, kHashPiece);
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    }
    crypto_generichash_final(&state, digest.data(), digest.size());
    checked = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data());
  } else {
    checked = crypto_sign_verify_detached(
        signature.signature.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key.key.data());
  }
  if (checked != 0) return unexpected(refuse("signature does not match the bytes"));
  // Joining the raw 64 signature bytes and the comment ties the two together, so a comment taken
  // from another signed file is refused.
  std::string global_message(signature.signature.begin(), signature.signature.end());
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0) {
    return unexpected(refuse("global signature does not match the trusted comment"));
  }
  return {};
}

bool signed_version_matches(std::string_view trusted_comment, std::string_view version) {
  const auto expected = parse_semver(version);
  if (!expected) return false;
  while (true) {
    const auto tab = trusted_comment.find('\t');
    auto field = trusted_comment.substr(0, tab);
    // The first such field decides, even if it does not parse. "timestamp:1\tversion:v1.2.3"
    // matches 1.2.3 but not 1.2.3+5, as build parts count too.
    if (field.starts_with("version:")) {
      field.remove_prefix(std::string_view("version:").size());
      while (field.starts_with('v')) field.remove_prefix(1);
      const auto signed_version = parse_semver(field);
      return signed_version && *signed_version == *expected;
    }
    if (tab == std::string_view::npos) return false;
    trusted_comment.remove_prefix(tab + 1);
  }
}

}  // namespace parlune::updates::minisign
