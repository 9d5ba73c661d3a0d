#include "profile/import_cv/cv_imports.h"

namespace parlune::profile {

PdfTextReader child_pdf_reader(CvImports& imports) {
  return [&imports](std::string_view bytes) {
    return pdf_text_in_child(imports.pdf_child, bytes, imports.shutdown.get_token());
  };
}

void stop_cv_imports(CvImports& imports) { imports.shutdown.request_stop(); }

}  // namespace parlune::profile
