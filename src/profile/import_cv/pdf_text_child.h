// A PDF's text read in a child process of this program, so that a hostile PDF
// costs no more than the child's time and memory limits and a crash of the PDF
// or font library ends only the child.
#pragma once

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

#include "base/result.h"
#include "lib/app_error.h"
#include "platform/child_process.h"

namespace parlune::profile {

// The program's argument that makes it the child: each program that imports
// résumés answers it first thing in main with serve_pdf_text_child().
inline constexpr std::string_view kPdfTextChildArgument = "--pdf-text-child";
inline constexpr std::chrono::seconds kPdfTextTimeLimit{20};
inline constexpr std::uint64_t kPdfTextAddressSpace = 2ULL << 30;

struct PdfTextChild {
  platform::ProgramFile program;  // started with kPdfTextChildArgument
  platform::ChildLimits limits;
};

// This program, opened now so that an update replacing its file later leaves
// the child the same program, with the limits above.
PdfTextChild program_pdf_text_child();

// The child's side: the PDF's bytes on standard input, pdf_text's answer on
// standard output. Returns the exit code.
int serve_pdf_text_child();

// pdf_text in the child. Past the time limit, or when the child crashes, the
// PDF counts as unreadable; a stop kills the child and answers ShuttingDown.
Result<std::string, lib::AppError> pdf_text_in_child(const PdfTextChild& child, std::string_view bytes,
                                                     std::stop_token stop);

}  // namespace parlune::profile
