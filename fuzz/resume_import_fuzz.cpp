// Arbitrary bytes as a résumé file (plain text, and the same bytes behind a ZIP
// signature as a DOCX), then as a text to digest. Nothing may crash, and no
// answer may pass the limits the import promises.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "profile/digest.h"
#include "profile/import_cv/import_cv.h"
#include "profile/token_estimate.h"

namespace {

using namespace parlune;

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "fuzz fault: %s\n", what);
  std::abort();
}

void check(const Result<profile::CvImportResult, lib::AppError>& result) {
  if (!result) {
    if (result.error().message_id.empty()) fault("an error without a message id");
    return;
  }
  if (result->text.empty()) fault("an import without text");
  if (result->text.size() > profile::kMaxCvFileBytes) fault("text beyond the file limit");
  if (result->tokenEstimate != profile::estimate_tokens(result->text)) fault("estimate of another text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check(profile::import_cv_file("cv.txt", bytes));
  check(profile::import_cv_file("cv.docx", std::string("PK\x03\x04", 4).append(bytes)));
  const std::string digest = profile::digest_resume(bytes);
  if (profile::estimate_tokens(digest) > 1500 && profile::estimate_tokens(bytes) <= 1500) fault("digest grew the text");
  return 0;
}
