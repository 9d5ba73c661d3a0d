// The text of a PDF résumé, page by page in reading order.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::profile {

inline constexpr int kMaxPdfPages = 100;
inline constexpr std::size_t kMaxPdfTextBytes = 512 * 1024;

// Each non-blank page's text followed by a line feed. The page count is checked
// before any text is taken, the collected size before each page is added.
Result<std::string, lib::AppError> pdf_text(std::string_view bytes);

// What the import reads a PDF's text with: pdf_text itself, or the same in a child.
using PdfTextReader = std::function<Result<std::string, lib::AppError>(std::string_view bytes)>;

}  // namespace parlune::profile
