// minisign keys and signatures, read and checked here: the updater verifies a
// downloaded setup program with them, and the installer check tool does so
// offline. Base64 is the original alphabet with padding, nothing else.
//
//   key file:       "untrusted comment: …" LF, Base64("Ed" ‖ key id(8) ‖ Ed25519 key(32)) LF
//   signature file: "untrusted comment: …" LF, Base64(algorithm(2) ‖ key id(8) ‖ signature(64)) LF,
//                   "trusted comment: …" LF, Base64(global signature(64)) LF
//
// "ED" signs the BLAKE2b-512 digest of the bytes, the legacy "Ed" the bytes
// themselves; the global signature covers signature ‖ trusted comment.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace parlune::updates::minisign {

struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct Signature {
  bool prehashed = false;  // "ED"
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};
};

// Every refusal is one kind to callers; the reason is for the log only.
struct Refusal {
  std::string reason;
};

// Strict Base64 (original alphabet, padding required, nothing around it).
std::optional<std::string> decode_base64(std::string_view text);

Result<PublicKey, Refusal> read_public_key(std::string_view file_text);
Result<Signature, Refusal> read_signature(std::string_view file_text);

// The bytes against the signature, then the global signature.
Result<void, Refusal> verify(const PublicKey& key, const Signature& signature, std::string_view bytes);

// The trusted comment's first tab-separated field that begins "version:", its
// leading "v"s removed, is the same semantic version as `version` in every part.
bool signed_version_matches(std::string_view trusted_comment, std::string_view version);

}  // namespace parlune::updates::minisign
