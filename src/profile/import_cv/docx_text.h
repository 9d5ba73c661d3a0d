// The text of a DOCX résumé: its word/document.xml, read within its declared size.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::profile {

inline constexpr std::uint64_t kMaxDocumentXmlBytes = 20 * 1024 * 1024;

Result<std::string, lib::AppError> docx_text(std::string_view bytes);

}  // namespace parlune::profile
