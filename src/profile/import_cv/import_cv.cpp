#include "profile/import_cv/import_cv.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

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
constexpr std::string_view kElfSignature{"\x7F" "ELF", 4};

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  });
  return lower;
}

lib::AppError unsupported_type(std::string details) {
  return lib::detailed_error(lib::ErrorKind::UnsupportedType, "error.unsupported_file_type", std::move(details));
}

lib::AppError no_text() {
  return lib::detailed_error(lib::ErrorKind::ResumeNoText, "error.resume_no_text", texts::kNoSelectableText);
}

lib::AppError file_read_failed() { return lib::plain_error(lib::ErrorKind::ParseFailed, "error.file_read_failed"); }

Result<std::string, lib::AppError> raw_text(CvFormat format, std::string_view bytes) {
  switch (format) {
    case CvFormat::Pdf:
      if (!bytes.starts_with("%PDF-")) return unexpected(unsupported_type(texts::kNotPdf));
      return pdf_text(bytes);
    case CvFormat::Docx:
      if (!bytes.starts_with(kZipSignature)) {
        return unexpected(unsupported_type(texts::kNotDocx));
      }
      return docx_text(bytes);
    case CvFormat::Text:
      if (bytes.starts_with("MZ") || bytes.starts_with(kElfSignature) || bytes.starts_with(kZipSignature)) {
        return unexpected(unsupported_type(texts::kBinaryAsText));
      }
      if (!base::is_valid_utf8(bytes)) return unexpected(lib::plain_error(lib::ErrorKind::ParseFailed, "error.invalid_utf8_text"));
      return std::string(bytes);
  }
  return unexpected(lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
}

}  // namespace

Result<CvImportResult, lib::AppError> import_cv_file(std::string_view source_name, std::string_view bytes) {
  if (bytes.size() > kMaxCvFileBytes) {
    return unexpected(lib::detailed_error(lib::ErrorKind::TooLarge, "error.resume_too_large",
                                                  texts::kFileSizeLead + std::to_string(bytes.size()) + texts::kFileSizeLimit));
  }
  const std::string name = ascii_lower(source_name);
  CvFormat format;
  if (name.ends_with(".pdf")) {
    format = CvFormat::Pdf;
  } else if (name.ends_with(".docx")) {
    format = CvFormat::Docx;
  } else if (name.ends_with(".txt") || name.ends_with(".md")) {
    format = CvFormat::Text;
  } else {
    return unexpected(unsupported_type(texts::kUnsupportedExtension + std::string(source_name)));
  }
  auto raw = raw_text(format, bytes);
  if (!raw) return unexpected(std::move(raw.error()));
  if (base::is_blank(*raw)) return unexpected(no_text());
  std::string text = clean_resume_text(*raw);
  if (text.empty()) return unexpected(no_text());
  CvImportResult result;
  result.resumeDigest = digest_resume(text);
  result.tokenEstimate = estimate_tokens(text);
  result.text = std::move(text);
  result.sourceName = std::string(source_name);
  return result;
}

Result<CvImportResult, lib::AppError> import_cv_path(const std::filesystem::path& path) {
  const std::string extension = path.has_extension() ? ascii_lower(path.extension().string().substr(1)) : "";
  if (std::find(std::begin(kCvExtensions), std::end(kCvExtensions), extension) == std::end(kCvExtensions)) {
    return unexpected(lib::plain_error(lib::ErrorKind::Unsupported, "error.unsupported_file_type"));
  }
  const std::string source_name = base::to_lossy_utf8(path.filename().string());
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return unexpected(file_read_failed());
  std::ifstream file(path, std::ios::binary);
  if (!file) return unexpected(file_read_failed());
  // One byte past the limit tells a longer file without reading it whole.
  std::string bytes(kMaxCvFileBytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (file.bad()) {
    return unexpected(lib::detailed_error(lib::ErrorKind::ParseFailed, "error.file_read_failed", std::strerror(errno)));
  }
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return import_cv_file(source_name, bytes);
}

}  // namespace parlune::profile
