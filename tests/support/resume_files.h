// Résumé files made in the test: PDFs drawn with cairo, DOCX archives written
// by libzip, and raw ZIP archives for what libzip will not write (zstd and xz
// entries, lying sizes, bad checksums).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace parlune::test {

struct PdfLine {
  double x = 50;
  double y = 60;
  std::string text;
};

struct PdfPage {
  std::vector<PdfLine> lines;
  bool as_outlines = false;  // glyphs drawn as filled paths: no text to select
  int photo_side = 0;        // pixels of a noisy square image drawn on the page, 0 for none
  double font_size = 11;
};

std::string cairo_pdf(const std::vector<PdfPage>& pages);
// One page per text, each line of it one line on the page, `font_size` points high.
std::string cairo_pdf_of(const std::vector<std::string>& page_texts, double font_size = 11);

struct ArchiveFile {
  std::string name;
  std::string content;
};
// Written by libzip with one compression method (ZIP_CM_*) for every entry.
std::string libzip_archive(const std::vector<ArchiveFile>& files, std::int32_t method);

// An entry exactly as stored: its method, compressed bytes, declared size and CRC.
struct RawZipEntry {
  std::string name;
  std::uint16_t method = 0;
  std::string data;
  std::uint64_t declared_size = 0;
  std::uint32_t crc = 0;
};
std::string raw_zip(const std::vector<RawZipEntry>& entries);

// Honest entries of the given method (0 stored, 8 deflate, 93 zstd, 95 xz).
RawZipEntry compressed_entry(std::string name, const std::string& content, std::uint16_t method);
std::uint32_t crc32_of(const std::string& bytes);

// A word/document.xml around the given body XML (paragraphs and runs).
std::string document_xml(const std::string& body);

}  // namespace parlune::test
