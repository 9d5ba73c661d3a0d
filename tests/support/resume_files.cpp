/*
 * Builds PDF and ZIP files in memory for tests. PDFs are drawn with cairo, whose output reaches a
 * string through a write callback. ZIP archives come either from libzip, by way of a temporary
 * file, or from `raw_zip`, which lays out the records byte by byte and checks nothing.
 * `compressed_entry` prepares consistent entries for `raw_zip`; a test can alter their fields
 * before passing them on.
 */
#include "support/resume_files.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <lzma.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace parlune::test {
namespace {

// The closure is the string that `cairo_pdf` returns; cairo calls this with successive pieces of
// the file, so they are appended.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws a square of 120 points whatever `side` is: 240 pixels are scaled by 0.5. The fixed seed
// gives the same noise on each run, and noise hardly compresses, so a larger side makes a larger
// PDF.
void draw_photo(cairo_t* cr, int side) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, side);
  unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::mt19937 noise(7);
  for (int row = 0; row < side; ++row) {
    for (int byte = 0; byte < stride; ++byte) pixels[row * stride + byte] = static_cast<unsigned char>(noise());
  }
  // cairo has to be told that the pixels were changed behind its back, or it may use stale
  // content.
  cairo_surface_mark_dirty(image);
  cairo_save(cr);
  cairo_translate(cr, 400, 40);
  cairo_scale(cr, 120.0 / side, 120.0 / side);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  // Brings back both the transformation and the source, so the text drawn next is neither scaled
  // nor painted with the image.
  cairo_restore(cr);
  cairo_surface_destroy(image);
}

// Writes the lowest `bytes` bytes, least significant first, as ZIP requires: 0x04034b50 in 4 bytes
// becomes 50 4B 03 04. Higher bits that do not fit are dropped.
void put(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string deflate_raw(const std::string& content) {
  z_stream stream{};
  // Negative window bits give raw deflate without the zlib header and checksum, the form a ZIP
  // entry holds.
  if (deflateInit2(&stream, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  // The bound is large enough for the single `Z_FINISH` call below to compress everything; the
  // buffer is then cut to the real length.
  std::string out(deflateBound(&stream, content.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  stream.avail_in = static_cast<uInt>(content.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string zstd_frame(const std::string& content) {
  std::string out(ZSTD_compressBound(content.size()), '\0');
  const std::size_t size = ZSTD_compress(out.data(), out.size(), content.data(), content.size(), 3);
  if (ZSTD_isError(size)) throw std::runtime_error("zstd");
  out.resize(size);
  return out;
}

std::string xz_stream(const std::string& content) {
  std::string out(lzma_stream_buffer_bound(content.size()), '\0');
  // liblzma takes this as the write position in `out` and advances it, so it must start at 0 and
  // ends as the stream's length.
  std::size_t size = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(content.data()),
                              content.size(), reinterpret_cast<std::uint8_t*>(out.data()), &size,
                              out.size()) != LZMA_OK) {
    throw std::runtime_error("xz");
  }
  out.resize(size);
  return out;
}

}  // namespace

std::string cairo_pdf(const std::vector<PdfPage>& pages) {
  std::string bytes;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append_bytes, &bytes, 595, 842);
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  for (const auto& page : pages) {
    cairo_set_font_size(cr, page.font_size);
    if (page.photo_side > 0) draw_photo(cr, page.photo_side);
    for (const auto& line : page.lines) {
      cairo_move_to(cr, line.x, line.y);
      // Filled glyph paths look like the text but leave no characters in the PDF to extract.
      if (page.as_outlines) {
        cairo_text_path(cr, line.text.c_str());
        cairo_fill(cr);
      } else {
        cairo_show_text(cr, line.text.c_str());
      }
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Finishing writes the remainder of the PDF through the callback, so `bytes` is complete only
  // after this.
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return bytes;
}

std::string cairo_pdf_of(const std::vector<std::string>& page_texts, double font_size) {
  std::vector<PdfPage> pages;
  for (const auto& text : page_texts) {
    PdfPage page;
    page.font_size = font_size;
    std::istringstream lines(text);
    // `y` is the baseline. At size 11 the first line sits at 31 and the next at 31 + 14.3 = 45.3;
    // an empty line still takes its height. Lines are neither wrapped nor checked against the
    // page's bottom.
    double y = 20 + font_size;
    for (std::string line; std::getline(lines, line); y += font_size * 1.3) page.lines.push_back({40, y, line});
    pages.push_back(std::move(page));
  }
  return cairo_pdf(pages);
}

std::string libzip_archive(const std::vector<ArchiveFile>& files, std::int32_t method) {
  TempDir folder;
  const auto path = folder.path() / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open failed");
  for (const auto& file : files) {
    // The final 0 leaves the buffer with the caller. libzip reads it only in `zip_close`, so
    // `files` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, file.content.data(), file.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, file.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) != 0) {
      throw std::runtime_error(zip_strerror(archive));
    }
  }
  // The archive is written to disk here, so it can be read back only afterwards.
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t crc32_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// Size and CRC describe the uncompressed content, whichever method is chosen. A method without a
// branch below keeps the content as it is under that method number.
RawZipEntry compressed_entry(std::string name, const std::string& content, std::uint16_t method) {
  RawZipEntry entry{std::move(name), method, content, content.size(), crc32_of(content)};
  if (method == 8) entry.data = deflate_raw(content);
  if (method == 93) entry.data = zstd_frame(content);
  if (method == 95) entry.data = xz_stream(content);
  return entry;
}

// Writes each entry's local header and data to `out` while collecting its central header in
// `directory`, which is appended after the last entry. Declared size, CRC and method go in as
// given; only the compressed size is taken from the data itself.
std::string raw_zip(const std::vector<RawZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const auto& entry : entries) {
    // Taken before the local header is written, since the central header must point at it. A first
    // entry with a 5-byte name and 10 bytes of data puts the second at 30 + 5 + 10 = 45.
    const auto offset = out.size();
    // Both header kinds share one field order; the central one adds a version in front and five
    // fields before the name. That makes 30 and 46 bytes without the name.
    const auto header = [&](std::string& to, bool central) {
      put(to, central ? 0x02014b50 : 0x04034b50, 4);
      if (central) put(to, 63, 2);  // made by
      put(to, 63, 2);               // needed to extract
      put(to, 0, 2);                // flags
      put(to, entry.method, 2);
      put(to, 0, 4);  // time and date
      put(to, entry.crc, 4);
      put(to, entry.data.size(), 4);
      put(to, entry.declared_size, 4);
      put(to, entry.name.size(), 2);
      put(to, 0, 2);  // extra
      if (central) {
        put(to, 0, 2);  // comment
        put(to, 0, 2);  // disk
        put(to, 0, 2);  // internal attributes
        put(to, 0, 4);  // external attributes
        put(to, offset, 4);
      }
      to += entry.name;
    };
    header(out, false);
    out += entry.data;
    header(directory, true);
  }
  const auto directory_offset = out.size();
  out += directory;
  put(out, 0x06054b50, 4);
  // Two 2-byte disk numbers, both 0, in one write.
  put(out, 0, 4);
  // The count appears twice: entries on this disk and entries in total.
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory.size(), 4);
  put(out, directory_offset, 4);
  put(out, 0, 2);
  return out;
}

// The body is inserted unescaped, so it must already be well-formed XML using the `w` prefix.
std::string document_xml(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)" +
         body + "</w:body></w:document>";
}

}  // namespace parlune::test
