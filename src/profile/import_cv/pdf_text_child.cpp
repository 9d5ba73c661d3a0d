/*
 * Runs the PDF reader in a second process of the same program and carries its answer back over
 * standard output. The parent sends the PDF's bytes to the child's standard input; the child calls
 * pdf_text and writes one tag byte followed by the text or a JSON error. The parent then maps the
 * way the child ended, and that answer, to a Result. Writer and decoder must agree on this format,
 * so change them together.
 */
#include "profile/import_cv/pdf_text_child.h"

#include <cstdio>
#include <iostream>
#include <iterator>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "profile/import_cv/pdf_text.h"
#include "profile/profile_texts.h"

namespace parlune::profile {
namespace {

// The answer's first byte tells a text from an error, which follows as JSON.
constexpr char kTextAnswer = 'T';
constexpr char kErrorAnswer = 'E';

lib::AppError unreadable(std::string_view details) {
  return lib::detailed_error(lib::ErrorKind::ParseFailed, "error.pdf_load_failed", details);
}

// Rebuilds the child's Result: "Tabc" gives the text "abc", and a lone "T" a successful empty
// text. Empty output, another first byte or a malformed error falls through to the unreadable
// error.
Result<std::string, lib::AppError> decode_answer(const std::string& output) {
  if (!output.empty() && output.front() == kTextAnswer) return output.substr(1);
  if (!output.empty() && output.front() == kErrorAnswer) {
    // With exceptions off, bad JSON yields a discarded value, which is not an object. That test
    // must come first, because value() throws on anything else; a missing key becomes null and
    // fails is_string().
    const auto error = nlohmann::json::parse(output.begin() + 1, output.end(), nullptr, false);
    if (error.is_object() && error.value("code", nlohmann::json()).is_string() &&
        error.value("messageId", nlohmann::json()).is_string()) {
      const auto kind = lib::error_kind_named(error["code"].get<std::string>());
      const auto details = error.value("details", nlohmann::json());
      // An error kind this program does not know, or details of another type, discards the whole
      // answer.
      if (kind && (details.is_null() || details.is_string())) {
        lib::AppError answer{*kind, error["messageId"].get<std::string>(), std::nullopt};
        if (details.is_string()) answer.details = details.get<std::string>();
        return unexpected(std::move(answer));
      }
    }
  }
  return unexpected(unreadable(texts::kPdfUnreadable));
}

}  // namespace

PdfTextChild program_pdf_text_child() {
  auto program = platform::ProgramFile::running();
  if (!program) spdlog::error("the program file cannot be opened for the PDF reader: {}", program.error());
  // If the program could not be opened, the child is still returned, with a default ProgramFile;
  // the failure is only logged here.
  PdfTextChild child{program.value_or(platform::ProgramFile{}), {}};
  child.limits.wall_clock = kPdfTextTimeLimit;
  child.limits.address_space_bytes = kPdfTextAddressSpace;
  // Its answer is never longer than the text limit and its first byte.
  child.limits.output_bytes = kMaxPdfTextBytes + 1;
  return child;
}

int serve_pdf_text_child() {
  std::ios::sync_with_stdio(false);
  const std::string bytes{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  const auto text = pdf_text(bytes);
  std::string answer;
  if (text) {
    answer.reserve(text->size() + 1);
    answer += kTextAnswer;
    answer += *text;
  } else {
    // A refused PDF is still a complete answer and exits with 0, so the parent decodes the error
    // instead of reporting a stopped reader.
    answer = kErrorAnswer + lib::app_error_json(text.error()).dump();
  }
  std::cout.write(answer.data(), static_cast<std::streamsize>(answer.size()));
  std::cout.flush();
  // Tested after the flush, so an answer that could not be fully written gives exit code 1 and is
  // not decoded.
  return std::cout ? 0 : 1;
}

Result<std::string, lib::AppError> pdf_text_in_child(const PdfTextChild& child, std::string_view bytes,
                                                     std::stop_token stop) {
  // Avoids starting a process for an import that is already cancelled; the answer is the same as
  // for a stop during the run.
  if (stop.stop_requested()) return unexpected(lib::plain_error(lib::ErrorKind::ShuttingDown, "error.cancelled"));
  spdlog::info("PDF text read in a child process ({} bytes)", bytes.size());
  const auto run =
      platform::run_child(child.program, {child.program.path().string(), std::string(kPdfTextChildArgument)}, bytes,
                          child.limits, std::move(stop));
  // The child never started, so the error is an internal one and does not blame the PDF.
  if (!run) {
    spdlog::error("PDF reader could not start: {}", run.error());
    return unexpected(lib::plain_error(lib::ErrorKind::Internal, "error.internal"));
  }
  switch (run->ending) {
    case platform::ChildRun::Ending::Exited:
      // Output counts only after exit code 0; with any other code it is ignored, even if some was
      // written.
      if (run->code == 0) return decode_answer(run->output);
      return unexpected(unreadable(texts::kPdfReaderStopped));
    case platform::ChildRun::Ending::Crashed:
      spdlog::warn("PDF reader ended by signal {}", run->code);
      return unexpected(unreadable(texts::kPdfReaderStopped));
    case platform::ChildRun::Ending::TimedOut: return unexpected(unreadable(texts::kPdfTooSlow));
    // Gives the same error as pdf_text's own text limit, so the user sees one message whichever
    // side notices.
    case platform::ChildRun::Ending::OutputTooLarge:
      return unexpected(lib::detailed_error(lib::ErrorKind::TooLarge, "error.pdf_text_limit", texts::kPdfTextLimit));
    case platform::ChildRun::Ending::Stopped: break;
  }
  return unexpected(lib::plain_error(lib::ErrorKind::ShuttingDown, "error.cancelled"));
}

}  // namespace parlune::profile
