/*
 * Turns a résumé file into cleaned text with its digest and token estimate, in two steps a caller
 * runs in order. The first checks a path's extension and reads the file; the second works on a
 * name and bytes alone, so it never touches the disk. There the extension picks the format, the
 * leading bytes must agree with it, and the extracted text is cleaned before anything is computed
 * from it. Every refusal comes back as an AppError, and no state is kept between calls.
 */
#include "profile/import_cv/import_cv.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/bounded_read.h"
#include "base/unicode_text.h"
#include "base/utf8.h"
#include "profile/digest.h"
#include "profile/import_cv/clean_text.h"
#include "profile/import_cv/docx_text.h"
#include "profile/import_cv/pdf_text.h"
#include "profile/profile_texts.h"
#include "profile/token_estimate.h"

namespace parlune::profile {
namespace {

enum class CvFormat { Pdf, Docx, Text };

constexpr std::string_view kZipSignature{"PK\x03\x04", 4};
// Split in two literals because E is a hex digit: written as one, the escape would run on into
// "\x7FE".
constexpr std::string_view kElfSignature{
    "\x7F"
    "ELF",
    4};

// Changes only A to Z, so the bytes of multi-byte UTF-8 characters stay as they are; "CV.PDF"
// becomes "cv.pdf".
std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return lower;
}

lib::AppError unsupported_type(std::string details) {
  return lib::detailed_error(lib::ErrorKind::UnsupportedType, "error.unsupported_file_type", std::move(details));
}

lib::AppError no_text() {
  return lib::detailed_error(lib::ErrorKind::ResumeNoText, "error.resume_no_text", texts::kNoSelectableText);
}

lib::AppError file_read_failed() { return lib::plain_error(lib::ErrorKind::ParseFailed, "error.file_read_failed"); }

Result<std::string, lib::AppError> raw_text(CvFormat format, std::string_view bytes, const PdfTextReader& read_pdf) {
  switch (format) {
    case CvFormat::Pdf:
      if (!bytes.starts_with("%PDF-")) return unexpected(unsupported_type(texts::kNotPdf));
      return read_pdf(bytes);
    case CvFormat::Docx:
      if (!bytes.starts_with(kZipSignature)) {
        return unexpected(unsupported_type(texts::kNotDocx));
      }
      return docx_text(bytes);
    case CvFormat::Text:
      // Checked before the encoding, since these signatures are themselves valid UTF-8 and the
      // check below would let them through.
      if (bytes.starts_with("MZ") || bytes.starts_with(kElfSignature) || bytes.starts_with(kZipSignature)) {
        return unexpected(unsupported_type(texts::kBinaryAsText));
      }
      if (!base::is_valid_utf8(bytes))
        return unexpected(lib::plain_error(lib::ErrorKind::ParseFailed, "error.invalid_utf8_text"));
      return std::string(bytes);
  }
  // Reached only if format holds none of the enumerators, as each case returns.
  return unexpected(lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
}

}  // namespace

bool names_pdf(std::string_view source_name) { return ascii_lower(source_name).ends_with(".pdf"); }

Result<CvImportResult, lib::AppError> import_cv_file(std::string_view source_name, std::string_view bytes,
                                                     const PdfTextReader& read_pdf) {
  // The limit itself passes: 5,242,880 bytes are accepted, 5,242,881 are refused.
  if (bytes.size() > kMaxCvFileBytes) {
    return unexpected(lib::detailed_error(lib::ErrorKind::TooLarge, "error.resume_too_large",
                                          fmt::format(texts::kFileSizeRefusal, bytes.size())));
  }
  const std::string name = ascii_lower(source_name);
  CvFormat format;
  // Asks names_pdf rather than testing the suffix again, so a caller that consulted it beforehand
  // gets the same decision.
  if (names_pdf(source_name)) {
    format = CvFormat::Pdf;
  } else if (name.ends_with(".docx")) {
    format = CvFormat::Docx;
  } else if (name.ends_with(".txt") || name.ends_with(".md")) {
    format = CvFormat::Text;
  } else {
    return unexpected(unsupported_type(fmt::format(texts::kUnsupportedExtension, source_name)));
  }
  auto raw = raw_text(format, bytes, read_pdf);
  if (!raw) return unexpected(std::move(raw.error()));
  if (base::is_blank(*raw)) return unexpected(no_text());
  std::string text = clean_resume_text(*raw);
  // Checked again after cleaning, so a successful result never carries an empty text.
  if (text.empty()) return unexpected(no_text());
  CvImportResult result;
  // Digest and estimate describe the cleaned text, and must be taken before it is moved into the
  // result.
  result.resumeDigest = digest_resume(text);
  result.tokenEstimate = estimate_tokens(text);
  result.text = std::move(text);
  result.sourceName = std::string(source_name);
  return result;
}

Result<CvFile, lib::AppError> read_cv_path(const std::filesystem::path& path) {
  // The extension is compared without its dot: "cv.PDF" gives "pdf". A bare ".pdf" has no
  // extension for std::filesystem, so it gives "" and is refused.
  const std::string extension = path.has_extension() ? ascii_lower(path.extension().string().substr(1)) : "";
  if (std::find(std::begin(kCvExtensions), std::end(kCvExtensions), extension) == std::end(kCvExtensions)) {
    return unexpected(lib::plain_error(lib::ErrorKind::Unsupported, "error.unsupported_file_type"));
  }
  std::string source_name = base::to_lossy_utf8(path.filename().string());
  auto bytes = base::read_regular_at_most(path, kMaxCvFileBytes);
  if (!bytes) {
    // Only a failure while reading passes on its message; one at any other stage is answered
    // without details.
    if (bytes.error().stage != base::FileReadError::Stage::Read) return unexpected(file_read_failed());
    return unexpected(lib::detailed_error(lib::ErrorKind::ParseFailed, "error.file_read_failed", bytes.error().text));
  }
  return CvFile{std::move(source_name), std::move(*bytes)};
}

}  // namespace parlune::profile
