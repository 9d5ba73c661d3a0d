// Removes the page furniture a PDF or DOCX leaves in a résumé's text: page
// numbers, running headers and footers, runs of blank lines.
#pragma once

#include <string>
#include <string_view>

namespace parlune::profile {

std::string clean_resume_text(std::string_view text);

// A bullet or numbered line ("- ", "• ", "3. ", "2) "): never taken for a repeated header.
bool is_list_item(std::string_view line);

}  // namespace parlune::profile
