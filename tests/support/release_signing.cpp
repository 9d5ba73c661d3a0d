/*
 * Makes signed test releases by running the minisign command line tool and reading back the files
 * it writes. `sign_file` falls back to the build's secret key when the options name none, and its
 * trusted comment can come from `release_comment`. Failed tool runs surface as exceptions.
 */
#include "support/release_signing.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/process.h"

namespace parlune::test {

std::filesystem::path update_public_key_file() { return std::filesystem::path(PARLUNE_UPDATE_KEYS_DIR) / "test.pub"; }
std::filesystem::path update_secret_key_file() { return std::filesystem::path(PARLUNE_UPDATE_KEYS_DIR) / "test.key"; }

KeyPair make_key_pair(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  KeyPair pair{folder / "other.pub", folder / "other.key"};
  // minisign will not overwrite existing key files, so a second call for the same folder needs the
  // old pair gone.
  std::filesystem::remove(pair.public_file);
  std::filesystem::remove(pair.secret_file);
  if (!run_program({"minisign", "-G", "-W", "-p", pair.public_file.string(), "-s", pair.secret_file.string()})) {
    throw std::runtime_error("minisign -G failed");
  }
  return pair;
}

std::string random_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(size)) != 1) {
    throw std::runtime_error("no random bytes");
  }
  return bytes;
}

std::string sign_file(const std::filesystem::path& file, const SignOptions& options) {
  const auto signature = file.string() + ".minisig";
  // With an old signature removed, the text read back below can only come from this run.
  std::filesystem::remove(signature);
  std::vector<std::string> argv{"minisign", "-S",
                                "-s",       options.secret_key.value_or(update_secret_key_file()).string(),
                                "-m",       file.string(),
                                "-x",       signature,
                                "-t",       options.trusted_comment};
  // Position 2 is right after "-S", so no option is split from its value.
  if (options.legacy) argv.insert(argv.begin() + 2, "-l");
  if (!program_output(argv)) throw std::runtime_error("minisign -S failed");
  return read_file(signature);
}

std::string release_comment(const std::string& file_name, const std::string& version) {
  return "timestamp:1766793600\tfile:" + file_name + "\tversion:" + version;
}

std::string base64(const std::string& bytes) {
  // Four characters per started group of three bytes, plus the NUL that EVP_EncodeBlock writes: 4
  // bytes need 4 * 2 + 1 = 9. The returned length, 8 here, leaves the NUL out, and the resize
  // drops it.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(length));
  return out;
}

}  // namespace parlune::test
