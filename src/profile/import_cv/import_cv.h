// Résumé import: the text of a PDF, DOCX, plain-text or Markdown file, cleaned,
// with its digest and token estimate. Nothing is stored.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "profile/cv_import_result_record.h"
#include "profile/import_cv/pdf_text.h"

namespace parlune::profile {

inline constexpr std::size_t kMaxCvFileBytes = 5 * 1024 * 1024;
// The extensions a chosen path may have, the dialog's one filter.
inline constexpr std::string_view kCvExtensions[] = {"pdf", "docx", "txt", "md"};

// A chosen file as read: its name for display and at most one byte past the size limit.
struct CvFile {
  std::string source_name;
  std::string bytes;
};

// True when import_cv_file reads the file as a PDF.
bool names_pdf(std::string_view source_name);

// The format rules over a file's name and bytes; a PDF's text comes from
// read_pdf (in this process unless a child is handed in).
Result<CvImportResult, lib::AppError> import_cv_file(std::string_view source_name, std::string_view bytes,
                                                     const PdfTextReader& read_pdf = pdf_text);

// Checks a chosen path's extension and reads it, for import_cv_file.
Result<CvFile, lib::AppError> read_cv_path(const std::filesystem::path& path);

}  // namespace parlune::profile
