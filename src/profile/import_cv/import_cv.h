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

// The format rules over a file's name and bytes; a PDF's text comes from
// read_pdf (in this process unless a child is handed in).
Result<CvImportResult, lib::AppError> import_cv_file(std::string_view source_name, std::string_view bytes,
                                                     const PdfTextReader& read_pdf = pdf_text);

// Checks a chosen path's extension, reads at most one byte past the size limit
// and hands the bytes to import_cv_file.
Result<CvImportResult, lib::AppError> import_cv_path(const std::filesystem::path& path,
                                                     const PdfTextReader& read_pdf = pdf_text);

}  // namespace parlune::profile
