/*
 * Runs whole files through import_cv_file and compares either the cleaned text or the error
 * written as one string. Size, type and signature are checked first. Plain text and Markdown then
 * go to the cleaning, PDF pages are read as text, and a DOCX has word/document.xml taken from its
 * archive and passed through document_xml_text, which is also tested alone on small XML bodies.
 * Most archives and PDFs are built by the test helpers, with header fields altered by hand where
 * an archive has to lie about its content.
 */
#include "profile/import_cv/import_cv.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <fstream>

#include "profile/digest.h"
#include "profile/import_cv/document_xml.h"
#include "profile/token_estimate.h"
#include "support/process.h"
#include "support/resume_files.h"
#include "support/temp_dir.h"

namespace parlune::profile {
namespace {

using test::PdfLine;
using test::PdfPage;

// The error as kind, message id and details ("-" for none).
std::string error_of(const Result<CvImportResult, lib::AppError>& result) {
  if (result) return "ok";
  return std::string(lib::kind_word(result.error().kind)) + " " + result.error().message_id + " " +
         result.error().details.value_or("-");
}

// Puts the error in place of the text, so a failed import shows its reason in the comparison.
std::string text_of(const Result<CvImportResult, lib::AppError>& result) {
  return result ? result->text : error_of(result);
}

// Expected both for text that the cleaning empties and for a PDF whose letters are drawn as
// shapes.
const std::string kNoText = "ResumeNoText error.resume_no_text No selectable text found. Paste the text instead.";

TEST(ImportCvFile, ChecksSizeTypeAndSignatureBeforeReading) {
  // The limit is inclusive: this file of 5242880 bytes passes, and one byte more fails.
  std::string exact(kMaxCvFileBytes, 'a');
  // Gives lines of 79 letters. Repeated lines of up to 60 bytes would be dropped as running
  // headers by the cleaning; these are too long for that.
  for (std::size_t at = 79; at < exact.size(); at += 80) exact[at] = '\n';
  const std::string over = exact + "a";
  // Signatures are checked before the encoding: MZ followed by byte 0x90 is not valid UTF-8
  // either, yet it is reported as an executable. The ZIP signature is built with an explicit
  // length of 4. The ELF literal is split because the E would otherwise be read as part of the hex
  // escape before it. Extensions match in either case, as CV.TXT and notes.Md show.
  const struct {
    std::string name;
    std::string bytes;
    std::string outcome;
  } cases[] = {
      {"cv.txt", exact, "ok"},
      {"cv.txt", over, "TooLarge error.resume_too_large File size 5242881 exceeds 5 MB limit"},
      {"cv.rtf", "Ana", "UnsupportedType error.unsupported_file_type Unsupported extension for cv.rtf"},
      {"CV.TXT", "Ana", "ok"},
      {"notes.Md", "# Ana", "ok"},
      {"cv.txt", "MZ\x90\x00", "UnsupportedType error.unsupported_file_type Binary executable cannot be read as text"},
      {"cv.md",
       "\x7F"
       "ELF\x02",
       "UnsupportedType error.unsupported_file_type Binary executable cannot be read as text"},
      {"cv.txt", std::string("PK\x03\x04", 4),
       "UnsupportedType error.unsupported_file_type Binary executable cannot be read as text"},
      {"cv.txt", "Ana \xC3\x28", "ParseFailed error.invalid_utf8_text -"},
      {"cv.docx", "%PDF-1.7",
       "UnsupportedType error.unsupported_file_type File header does not match DOCX/ZIP magic bytes"},
      {"cv.docx", "PK", "UnsupportedType error.unsupported_file_type File header does not match DOCX/ZIP magic bytes"},
      {"cv.pdf", std::string("PK\x03\x04", 4),
       "UnsupportedType error.unsupported_file_type File header does not match PDF magic bytes"},
      {"cv.txt", " \n\t\r\n", kNoText},
      {"cv.txt", "Page 1\n2\n- 3 -", kNoText},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(import_cv_file(c.name, c.bytes)), c.outcome) << c.name;
}

TEST(ImportCvFile, AnswersTheCleanedTextWithItsDigestAndEstimate) {
  const std::string raw = "\n\nAna Putri\nPage 1 of 2\nEXPERIENCE\n- Acme, 2019 - 2023: built the billing system\n";
  const auto result = import_cv_file("Ana Putri.md", raw);
  ASSERT_TRUE(result) << error_of(result);
  EXPECT_EQ(result->text, "Ana Putri\nEXPERIENCE\n- Acme, 2019 - 2023: built the billing system");
  // The digest and the estimate are taken from the cleaned text, not from raw, so they agree with
  // the text field.
  EXPECT_EQ(result->resumeDigest, digest_resume(result->text));
  EXPECT_EQ(result->tokenEstimate, estimate_tokens(result->text));
  EXPECT_EQ(result->sourceName, "Ana Putri.md");
}

TEST(ImportCvPdf, ReadsTextPagesInOrderAndSkipsBlankOnes) {
  const std::string pdf =
      test::cairo_pdf_of({"Ana Putri\nSoftware engineer\nPage 1 of 3", "", "Skills: Go, SQL\nPage 3 of 3"});
  // Each page's text ends its last line; the line feed after it leaves a blank line between pages.
  EXPECT_EQ(text_of(import_cv_file("cv.pdf", pdf)), "Ana Putri\nSoftware engineer\n\nSkills: Go, SQL");
}

TEST(ImportCvPdf, KeepsTheColumnsOfATwoColumnPageApart) {
  PdfPage page;
  const char* left[] = {"Experience", "Acme 2019", "Built billing"};
  const char* right[] = {"Skills", "Go and SQL", "Kubernetes"};
  for (int row = 0; row < 3; ++row) {
    // Left and right lines are added in turn at the same height, so reading them in drawing order
    // would mix the columns. The expected text has the whole left column, a blank line and then
    // the right one.
    page.lines.push_back({50, 60.0 + 16 * row, left[row]});
    page.lines.push_back({330, 60.0 + 16 * row, right[row]});
  }
  EXPECT_EQ(text_of(import_cv_file("cv.pdf", test::cairo_pdf({page}))),
            "Experience\nAcme 2019\nBuilt billing\n\nSkills\nGo and SQL\nKubernetes");
}

TEST(ImportCvPdf, RefusesDocumentsOverTheLimitsAndWithoutText) {
  const auto pages_of = [](int count) {
    std::vector<std::string> pages;
    // The number keeps the pages different; the same line on three pages would be removed as a
    // running header.
    for (int page = 1; page <= count; ++page) pages.push_back("Item " + std::to_string(page));
    return pages;
  };
  // The flag draws the letters as outlines, so the page has no text to extract.
  PdfPage outlines{{{50, 60, "Drawn as shapes, not text"}}, true};
  // About 20 KiB of small print per page: 30 pages pass 512 KiB.
  std::string full_page;
  // A page has 120 lines of 151 bytes, 18120 in all, so 30 pages make 543600 bytes, over the
  // 524288 allowed.
  for (int line = 0; line < 120; ++line) full_page += std::string(150, static_cast<char>('a' + line % 26)) + "\n";
  const struct {
    const char* name;
    std::string pdf;
    std::string outcome;
  } cases[] = {
      {"101 pages", test::cairo_pdf_of(pages_of(101)),
       "TooLarge error.pdf_page_limit PDF melebihi 100 halaman. Pilih halaman yang diperlukan atau tempel bagian teks "
       "saja."},
      {"100 pages", test::cairo_pdf_of(pages_of(100)), "ok"},
      {"outlines only", test::cairo_pdf({outlines, outlines}), kNoText},
      {"over 512 KiB", test::cairo_pdf_of(std::vector<std::string>(30, full_page), 5),
       "TooLarge error.pdf_text_limit Teks PDF melebihi 512 KiB. Pilih halaman yang diperlukan atau tempel bagian teks "
       "saja."},
      {"not a document", "%PDF-1.4\nnothing else", "load failure"},
  };
  for (const auto& c : cases) {
    auto outcome = error_of(import_cv_file("cv.pdf", c.pdf));
    // The details of a load failure are not compared, only required: error_of writes a hyphen when
    // there are none.
    if (c.outcome == "load failure") {
      EXPECT_TRUE(outcome.starts_with("ParseFailed error.pdf_load_failed ") && !outcome.ends_with(" -")) << outcome;
    } else {
      EXPECT_EQ(outcome, c.outcome) << c.name;
    }
  }
}

TEST(DocumentXmlText, FollowsRunsParagraphsBreaksAndTabs) {
  // Text counts only inside a t element, so field instructions and loose text are skipped, and so
  // is CDATA even within one. A break or tab counts in its self-closing form but not as an empty
  // pair of tags, and the two empty paragraphs together give a single line feed.
  const struct {
    std::string body;
    std::string text;
  } cases[] = {
      {"<w:p><w:r><w:t>R&amp;D</w:t></w:r></w:p>", "R&D\n"},
      {"<w:p><w:r><w:instrText>PAGE \\* MERGEFORMAT</w:instrText><w:t>Ana</w:t></w:r></w:p>", "Ana\n"},
      {"<w:p/><w:p></w:p>", "\n"},
      {"<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r></w:p>", "a\nb\tc\n"},
      {"<w:p><w:r><w:br></w:br><w:tab></w:tab><w:t>x</w:t></w:r></w:p>", "x\n"},
      {"<w:p><w:r><w:t/>outside<w:t xml:space=\"preserve\"> in </w:t></w:r></w:p>", " in \n"},
      {"<w:p><w:r><w:t>&#x41;&#66;&lt;&gt;&quot;&apos;</w:t></w:r></w:p>", "AB<>\"'\n"},
      {"<p><t>no prefix</t></p>", "no prefix\n"},
      {"<w:p><w:r><w:t><![CDATA[hidden]]>shown</w:t></w:r></w:p>", "shown\n"},
      // References XML does not define, as Word can leave them, stay as written.
      {"<w:p><w:r><w:t>Ana&nbsp;Putri &eacute;&mdash;&x-1.b; &amp;&#65;</w:t></w:r></w:p>",
       "Ana&nbsp;Putri &eacute;&mdash;&x-1.b; &A\n"},
      {"<w:p w:rsidR=\"&nbsp;\"><w:r><w:t>&frac12;</w:t></w:r></w:p>", "&frac12;\n"},
  };
  for (const auto& c : cases) {
    const auto text = document_xml_text(test::document_xml(c.body));
    ASSERT_TRUE(text) << c.body << ": " << text.error().details.value_or("");
    EXPECT_EQ(*text, c.text) << c.body;
  }
}

TEST(DocumentXmlText, RefusesDtdsBareAmpersandsAndBadBytes) {
  // An undefined reference that ends in a semicolon is kept as written, as tested above, but a
  // bare ampersand or one without the semicolon makes the document ill-formed. A DOCTYPE is
  // refused outright, so the entity it declares is not expanded.
  const struct {
    std::string xml;
    std::string details;
  } cases[] = {
      {"<!DOCTYPE d [<!ENTITY a \"aaaa\">]><d><w:t>&a;</w:t></d>", "document type declarations are not allowed"},
      {test::document_xml("<w:p><w:t>R&D</w:t></w:p>"), "not well-formed (invalid token) at line 1"},
      {test::document_xml("<w:p><w:t>&nbsp</w:t></w:p>"), "not well-formed (invalid token) at line 1"},
      {test::document_xml("<w:p><w:t>\xFF</w:t></w:p>"), "not well-formed (invalid token) at line 1"},
      {test::document_xml("<w:p><w:t>open"), "mismatched tag at line 1"},
  };
  for (const auto& c : cases) {
    const auto text = document_xml_text(c.xml);
    ASSERT_FALSE(text) << c.xml;
    EXPECT_EQ(text.error().message_id, "error.xml_parse_error");
    EXPECT_TRUE(text.error().details.value_or("").starts_with(c.details)) << text.error().details.value_or("");
  }
}

const std::string kBody = "<w:p><w:r><w:t>Ana Putri</w:t></w:r></w:p><w:p><w:r><w:t>R&amp;D lead</w:t></w:r></w:p>";

TEST(ImportCvDocx, ReadsTheDocumentThroughEveryMethod) {
  const auto xml = test::document_xml(kBody);
  // Another entry comes first in the archive, so word/document.xml has to be found by name.
  for (const std::int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_BZIP2}) {
    const auto docx = test::libzip_archive({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", xml}}, method);
    EXPECT_EQ(text_of(import_cv_file("cv.docx", docx)), "Ana Putri\nR&D lead") << method;
  }
  // libzip cannot inflate these here: they are decoded beside it.
  for (const std::uint16_t method : {93, 95}) {
    const auto docx = test::raw_zip({test::compressed_entry("word/document.xml", xml, method)});
    EXPECT_EQ(text_of(import_cv_file("cv.docx", docx)), "Ana Putri\nR&D lead") << method;
  }
}

TEST(ImportCvDocx, RefusesBrokenLyingAndOversizedArchives) {
  const auto xml = test::document_xml(kBody);
  // Unpacks to 30000000 bytes under a declared size of 1000. The expected error is the mismatch,
  // not the size.
  auto lying = test::compressed_entry("word/document.xml", std::string(30'000'000, 'a'), 8);
  lying.declared_size = 1000;
  auto short_one = test::compressed_entry("word/document.xml", xml, 8);
  // Declares 10 bytes more than the data holds; long_xz below does the reverse. The zstd and xz
  // variants cover the decoding done beside libzip.
  short_one.declared_size += 10;
  auto short_zstd = test::compressed_entry("word/document.xml", xml, 93);
  short_zstd.declared_size += 10;
  auto long_xz = test::compressed_entry("word/document.xml", xml, 95);
  long_xz.declared_size -= 10;
  // This header is truthful, so 21 MiB is refused for its size rather than for a mismatch.
  auto honest_large = test::compressed_entry("word/document.xml", std::string(21 * 1024 * 1024, ' '), 8);
  auto bad_crc = test::compressed_entry("word/document.xml", xml, 8);
  // Flipping one bit of the correct value is certain to give a wrong checksum.
  bad_crc.crc ^= 1;
  auto bad_crc_zstd = test::compressed_entry("word/document.xml", xml, 93);
  bad_crc_zstd.crc ^= 1;
  // Packed with method 0 and then relabelled as 14, so the refusal rests on the method number
  // alone.
  auto lzma = test::compressed_entry("word/document.xml", xml, 0);
  lzma.method = 14;
  const std::string mismatch = "ParseFailed error.docx_read_failed word/document.xml does not match its declared size";
  const std::string crc = "ParseFailed error.docx_read_failed word/document.xml fails its CRC-32 check";
  // The outcomes "archive" and "libzip crc" are keywords for the loop below, which then checks
  // only how the error starts. The "other case" entry shows that the document name is matched with
  // its exact case.
  const struct {
    const char* name;
    std::string docx;
    std::string outcome;
  } cases[] = {
      {"1 KB declared over 30 MB", test::raw_zip({lying}), mismatch},
      {"shorter than declared", test::raw_zip({short_one}), mismatch},
      {"zstd shorter than declared", test::raw_zip({short_zstd}), mismatch},
      {"xz longer than declared", test::raw_zip({long_xz}), mismatch},
      {"21 MiB declared", test::raw_zip({honest_large}), "TooLarge error.resume_too_large -"},
      {"bad checksum", test::raw_zip({bad_crc}), "libzip crc"},
      {"bad checksum, zstd", test::raw_zip({bad_crc_zstd}), crc},
      {"lzma", test::raw_zip({lzma}), "ParseFailed error.docx_read_failed unsupported compression method 14"},
      {"no document", test::libzip_archive({{"word/other.xml", xml}}, ZIP_CM_DEFLATE),
       "ParseFailed error.docx_missing_document_xml -"},
      {"other case", test::libzip_archive({{"Word/Document.xml", xml}}, ZIP_CM_DEFLATE),
       "ParseFailed error.docx_missing_document_xml -"},
      {"not an archive", std::string("PK\x03\x04", 4) + "not really", "archive"},
  };
  for (const auto& c : cases) {
    const auto outcome = error_of(import_cv_file("cv.docx", c.docx));
    if (c.outcome == "archive") {
      EXPECT_TRUE(outcome.starts_with("ParseFailed error.docx_archive_invalid ") && !outcome.ends_with(" -"))
          << outcome;
    } else if (c.outcome == "libzip crc") {
      // libzip checks the checksum itself at the end of the entry.
      EXPECT_TRUE(outcome.starts_with("ParseFailed error.docx_read_failed ")) << outcome;
    } else {
      EXPECT_EQ(outcome, c.outcome) << c.name;
    }
  }
}

TEST(ImportCvDocx, ReadsAResumeWrittenByPythonDocx) {
  test::TempDir folder;
  const auto path = folder.path() / "resume.docx";
  const std::string script =
      "import sys, docx\n"
      "d = docx.Document()\n"
      "d.add_heading('Ana Putri', 0)\n"
      "p = d.add_paragraph('Backend engineer, Jakarta')\n"
      "d.add_heading('Experience', level=1)\n"
      "d.add_paragraph('Acme, 2019 - 2023: billing in Go', style='List Bullet')\n"
      "r = d.add_paragraph().add_run('Line one')\n"
      "r.add_break()\n"
      "r.add_text('Line two')\n"
      "d.add_paragraph('R&D award')\n"
      "d.save(sys.argv[1])\n";
  // Needs python-docx for this interpreter; without it the test fails here. After -c and the
  // script, the output path arrives as sys.argv[1].
  ASSERT_TRUE(test::run_program({"/usr/bin/python3", "-c", script, path.string()}));
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators copy the bytes as they are, without skipping white space.
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  // The bullet comes from the paragraph style and is not part of the text, so the list line has no
  // dash. The break inside the run becomes a line feed, and the ampersand, escaped in the XML,
  // comes back plain.
  EXPECT_EQ(text_of(import_cv_file("resume.docx", bytes)),
            "Ana Putri\nBackend engineer, Jakarta\nExperience\nAcme, 2019 - 2023: billing in Go\nLine one\nLine two\n"
            "R&D award");
}

}  // namespace
}  // namespace parlune::profile
