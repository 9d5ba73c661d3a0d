/*
 * Runs one résumé import as two blocking jobs: first `choose`, then text extraction on whichever
 * pool suits the file, turning a job that fails itself into an Internal error.
 */
#include "profile/import_cv/cv_imports.h"

#include <spdlog/spdlog.h>

namespace parlune::profile {
namespace {

lib::AppError job_failed(const rt::JoinError& error) {
  spdlog::error("résumé import job failed: {}", error.message);
  return lib::plain_error(lib::ErrorKind::Internal, "error.internal");
}

}  // namespace

Result<CvImportResult, lib::AppError> run_cv_import(CvImports& imports,
                                                    const std::function<Result<CvFile, lib::AppError>()>& choose) {
  auto file = imports.pool.try_run(choose);
  if (!file) return unexpected(job_failed(file.error()));
  // The outer result covers the job, the inner one covers `choose`, whose own error passes through
  // unchanged.
  if (!*file) return unexpected(std::move(file->error()));
  const auto read_pdf = [&imports](std::string_view bytes) {
    return pdf_text_in_child(imports.pdf_child, bytes, imports.shutdown.get_token());
  };
  // The name alone picks the pool; the bytes are not inspected here.
  auto& pool = names_pdf((*file)->source_name) ? imports.pdf_pool : imports.pool;
  auto imported = pool.try_run([&] { return import_cv_file((*file)->source_name, (*file)->bytes, read_pdf); });
  if (!imported) return unexpected(job_failed(imported.error()));
  return std::move(*imported);
}

void stop_cv_imports(CvImports& imports) { imports.shutdown.request_stop(); }

}  // namespace parlune::profile
