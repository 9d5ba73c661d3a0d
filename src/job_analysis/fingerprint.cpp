/*
 * Hashes a snapshot's JSON text with SHA-256; the overload that takes the snapshot encodes it
 * first and passes the text on.
 */
#include "job_analysis/fingerprint.h"

#include "base/sha256.h"
#include "records/codec.h"

namespace parlune::job_analysis {

std::string analysis_fingerprint(const AnalysisSnapshot& snapshot) {
  return analysis_fingerprint(records::to_json_text(snapshot));
}

std::string analysis_fingerprint(std::string_view snapshot_json) {
  base::Sha256 digest;
  digest.update(snapshot_json);
  return digest.hex_digest();
}

}  // namespace parlune::job_analysis
