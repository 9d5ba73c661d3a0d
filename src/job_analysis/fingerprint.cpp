#include "job_analysis/fingerprint.h"

#include <array>

#include <openssl/evp.h>

#include "records/codec.h"

namespace parlune::job_analysis {

std::string analysis_fingerprint(const AnalysisSnapshot& snapshot) {
  const std::string text = records::to_json_text(snapshot);
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_sha256(), nullptr);
  constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * length);
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace parlune::job_analysis
