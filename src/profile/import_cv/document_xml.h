// The running text of a Word document body (word/document.xml).
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"

namespace parlune::profile {

// Text inside t elements, a line feed after each paragraph and each <br/>, a
// tab for each <tab/>; a reference to an entity XML does not define (&nbsp;)
// is kept as written. A DTD or a byte invalid in the document's encoding is an
// XML error.
Result<std::string, lib::AppError> document_xml_text(std::string_view xml);

}  // namespace parlune::profile
