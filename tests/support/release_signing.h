// Releases made at test time: random installer bytes signed by the minisign
// CLI with the test build's update key (or another pair made on the spot), as
// the release step signs a real one.
#pragma once

#include "support/file_bytes.h"

#include <filesystem>
#include <optional>
#include <string>

namespace parlune::test {

// The test build's pair: <build>/update-keys/test.pub and test.key.
std::filesystem::path update_public_key_file();
std::filesystem::path update_secret_key_file();

struct KeyPair {
  std::filesystem::path public_file;
  std::filesystem::path secret_file;
};
// A new pair without password in the folder ("another key").
KeyPair make_key_pair(const std::filesystem::path& folder);

std::string random_bytes(std::size_t size);

struct SignOptions {
  std::string trusted_comment{};                      // -t
  bool legacy = false;                                // -l
  std::optional<std::filesystem::path> secret_key{};  // the build's test key when empty
};
// Signs the file with minisign -S; the signature file's text.
std::string sign_file(const std::filesystem::path& file, const SignOptions& options);

// The trusted comment a release signs: "timestamp:…\tfile:NAME\tversion:V".
std::string release_comment(const std::string& file_name, const std::string& version);

std::string base64(const std::string& bytes);

}  // namespace parlune::test
