// Résumé import: a 100-page PDF with a photo against bare poppler on the same
// bytes, and the digest of the largest text the import accepts, at full and
// half size (it should grow linearly).
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-page.h>

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "profile/digest.h"
#include "profile/import_cv/import_cv.h"
#include "support/resume_files.h"

namespace {

using namespace parlune;

// 100 pages of about 5 KB of small print each, the first with a noisy photo: about 5 MB.
const std::string& large_pdf() {
  static const std::string pdf = [] {
    std::vector<test::PdfPage> pages;
    for (int page = 0; page < 100; ++page) {
      test::PdfPage p;
      p.font_size = 6;
      p.photo_side = page == 0 ? 1290 : 0;
      for (int line = 0; line < 50; ++line) {
        p.lines.push_back({30, 20.0 + line * 8,
                           "Page " + std::to_string(page) + " line " + std::to_string(line) +
                               ": rebuilt the billing ledger in Go, cut invoice errors by half, "
                               "led four engineers across payments."});
      }
      pages.push_back(std::move(p));
    }
    return test::cairo_pdf(pages);
  }();
  return pdf;
}

void BM_ImportPdf(benchmark::State& state) {
  const auto& pdf = large_pdf();
  for (auto _ : state) benchmark::DoNotOptimize(profile::import_cv_file("cv.pdf", pdf));
  state.counters["pdf_bytes"] = static_cast<double>(pdf.size());
}
BENCHMARK(BM_ImportPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Load plus every page's text in the same layout, nothing else.
void BM_BarePoppler(benchmark::State& state) {
  const auto& pdf = large_pdf();
  for (auto _ : state) {
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf.data(), static_cast<int>(pdf.size())));
    std::size_t bytes = 0;
    for (int i = 0; i < document->pages(); ++i) {
      std::unique_ptr<poppler::page> page(document->create_page(i));
      bytes += page->text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8().size();
    }
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_BarePoppler)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Dated lines up to the accepted size: about 100,000 entries for the full text.
std::string dated_lines(std::size_t bytes) {
  std::string text = "EXPERIENCE\n";
  for (int n = 0; text.size() < bytes; ++n) {
    text += "- Acme " + std::to_string(n) + ", " + std::to_string(1990 + n % 35) + " - " +
            std::to_string(1991 + n % 35) + ": shipped billing features\n";
  }
  text.resize(bytes);
  return text;
}

void BM_DigestLargestText(benchmark::State& state) {
  const std::string text = dated_lines(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(profile::digest_resume(text));
}
BENCHMARK(BM_DigestLargestText)
    ->Arg(profile::kMaxCvFileBytes)
    ->Arg(profile::kMaxCvFileBytes / 2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
