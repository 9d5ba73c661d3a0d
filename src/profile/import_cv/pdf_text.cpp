/*
 * Loads a PDF from memory with poppler and joins the text of its pages into one UTF-8 string.
 * Size, loading, password and page count are checked in that order before the page loop starts,
 * and crossing a limit fails the whole call instead of returning a shortened text. Calls share
 * only the error callback, installed once per process, and each thread's last message.
 */
#include "profile/import_cv/pdf_text.h"

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

#include <climits>
#include <memory>
#include <mutex>

#include "base/unicode_text.h"
#include "profile/profile_texts.h"

namespace parlune::profile {
namespace {

// poppler reports load errors only through a process-wide callback; each
// thread keeps the last message of its own load.
thread_local std::string last_poppler_message;

void remember_poppler_message(const std::string& message, void*) { last_poppler_message = message; }

void install_poppler_error_function() {
  static std::once_flag installed;
  std::call_once(installed, [] { poppler::set_debug_error_function(remember_poppler_message, nullptr); });
}

lib::AppError load_failed(std::string details) {
  return lib::detailed_error(lib::ErrorKind::ParseFailed, "error.pdf_load_failed", std::move(details));
}

std::string page_text(const poppler::page& page) {
  // pdftotext's default reading order: the columns of a two-column résumé stay apart.
  const auto utf8 = page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
  // poppler hands out a byte vector with no terminating zero, so the string is built from its
  // range.
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace

Result<std::string, lib::AppError> pdf_text(std::string_view bytes) {
  install_poppler_error_function();
  // poppler takes the length as an int; this keeps the cast below from overflowing.
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return unexpected(load_failed(texts::kPdfTooLargeToLoad));
  // Without this, a load that fails silently would report the message of an earlier PDF on the
  // same thread.
  last_poppler_message.clear();
  // poppler reads from the caller's bytes, which outlive the document.
  std::unique_ptr<poppler::document> document(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  if (!document) {
    return unexpected(load_failed(last_poppler_message.empty() ? texts::kPdfUnreadable : last_poppler_message));
  }
  if (document->is_locked()) return unexpected(load_failed(texts::kPdfLocked));

  const int pages = document->pages();
  if (pages > kMaxPdfPages) {
    return unexpected(lib::detailed_error(lib::ErrorKind::TooLarge, "error.pdf_page_limit", texts::kPdfPageLimit));
  }
  std::string text;
  for (int index = 0; index < pages; ++index) {
    const std::unique_ptr<poppler::page> page(document->create_page(index));
    if (!page) continue;
    const std::string page_content = page_text(*page);
    if (base::is_blank(page_content)) continue;
    // The >= leaves room for the line feed, so the text never exceeds kMaxPdfTextBytes: with
    // 524,000 bytes collected, a page of 287 fits exactly and one of 288 is refused.
    if (text.size() + page_content.size() >= kMaxPdfTextBytes) {
      return unexpected(lib::detailed_error(lib::ErrorKind::TooLarge, "error.pdf_text_limit", texts::kPdfTextLimit));
    }
    text += page_content;
    text += '\n';
  }
  return text;
}

}  // namespace parlune::profile
