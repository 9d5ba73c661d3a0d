// What résumé imports share: a few threads of their own, so that a slow file
// never keeps database statements waiting; the PDF child; and the stop the
// shutdown gives, which kills a running child.
#pragma once

#include <cstddef>
#include <stop_token>

#include "profile/import_cv/pdf_text.h"
#include "profile/import_cv/pdf_text_child.h"
#include "rt/task_pool.h"

namespace parlune::profile {

inline constexpr std::size_t kCvImportThreads = 2;

struct CvImports {
  explicit CvImports(PdfTextChild child) : pdf_child(std::move(child)) {}

  PdfTextChild pdf_child;
  std::stop_source shutdown;
  rt::PrivatePool pool{kCvImportThreads};
};

// PDF text in the child, stopped by the shutdown.
PdfTextReader child_pdf_reader(CvImports& imports);

// Kills a running PDF child; later imports of a PDF answer ShuttingDown.
void stop_cv_imports(CvImports& imports);

}  // namespace parlune::profile
