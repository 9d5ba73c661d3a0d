// What résumé imports share: threads of their own, so that a slow file never
// keeps database statements waiting, and apart from those the threads that
// wait on PDF children, so that no other file waits behind a slow PDF; the PDF
// child; and the stop the shutdown gives, which kills a running child.
#pragma once

#include <cstddef>
#include <functional>
#include <stop_token>

#include "base/result.h"
#include "lib/app_error.h"
#include "profile/cv_import_result_record.h"
#include "profile/import_cv/import_cv.h"
#include "profile/import_cv/pdf_text_child.h"
#include "rt/task_pool.h"

namespace parlune::profile {

inline constexpr std::size_t kCvImportThreads = 2;
inline constexpr std::size_t kPdfChildThreads = 2;

struct CvImports {
  explicit CvImports(PdfTextChild child) : pdf_child(std::move(child)) {}

  PdfTextChild pdf_child;
  std::stop_source shutdown;
  rt::PrivatePool pool{kCvImportThreads};      // choosing, reading, DOCX and text
  rt::PrivatePool pdf_pool{kPdfChildThreads};  // a PDF's text, in its child
};

// One import: choose (the dialog, or the granted file, read by read_cv_path)
// and a DOCX or text file's text on the import threads, a PDF's text in its
// child on the PDF threads. A job that fails itself gives Internal.
Result<CvImportResult, lib::AppError> run_cv_import(CvImports& imports,
                                                    const std::function<Result<CvFile, lib::AppError>()>& choose);

// Kills a running PDF child; later imports of a PDF answer ShuttingDown.
void stop_cv_imports(CvImports& imports);

}  // namespace parlune::profile
