/*
 * Extracts word/document.xml from a DOCX archive held in memory and passes its bytes to
 * document_xml_text. docx_text opens the archive, locates the entry and refuses an oversized
 * declaration before anything is decompressed; read_document_xml then picks a reader by
 * compression method. Whichever reader runs fills a BoundedOutput, which stops one byte past the
 * declared size and checks size and CRC-32 before giving up its bytes. Library handles are held by
 * owners that release them on every return path.
 */
#include "profile/import_cv/docx_text.h"

#include <lzma.h>
#include <zip.h>
#include <zlib.h>
#include <zstd.h>

#include <array>
#include <memory>

#include "profile/import_cv/document_xml.h"

namespace parlune::profile {
namespace {

constexpr const char* kDocumentXml = "word/document.xml";
constexpr std::int32_t kZstdMethod = 93;
constexpr std::int32_t kXzMethod = 95;
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::uint64_t kXzMemoryLimit = 256ull * 1024 * 1024;

lib::AppError read_failed(std::string details) {
  return lib::detailed_error(lib::ErrorKind::ParseFailed, "error.docx_read_failed", std::move(details));
}

lib::AppError size_mismatch() { return read_failed("word/document.xml does not match its declared size"); }

struct ArchiveCloser {
  // Closes without writing anything back; the archive also owns its source by then, so both go
  // together.
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
  void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

// Collects an entry's uncompressed bytes, never more than one past the
// declared size: an archive cannot inflate beyond what it declared.
class BoundedOutput {
 public:
  explicit BoundedOutput(std::uint64_t declared) : declared_(declared) {}
  // The extra byte is what exposes an entry larger than declared. With 10 bytes declared and 4
  // held, room is 7; at 11 held, full() is true and room is 0.
  std::size_t room() const { return static_cast<std::size_t>(declared_ + 1 - bytes_.size()); }
  bool full() const { return bytes_.size() > declared_; }
  void append(const char* data, std::size_t size) { bytes_.append(data, size); }
  // The pointer holds only until the buffer is next resized. The added bytes count in full() at
  // once, so a decoder must give back the unused tail before testing it.
  char* grow(std::size_t size) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + size);
    return bytes_.data() + at;
  }
  void give_back(std::size_t unused) { bytes_.resize(bytes_.size() - unused); }

  // Callable only on an rvalue, because it moves the buffer out. An output that ran one byte over
  // fails the size test, so it is never returned as shortened text.
  Result<std::string, lib::AppError> finish(std::uint32_t declared_crc) && {
    if (bytes_.size() != declared_) return unexpected(size_mismatch());
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(bytes_.data()), bytes_.size());
    if (crc != declared_crc) return unexpected(read_failed("word/document.xml fails its CRC-32 check"));
    return std::move(bytes_);
  }

 private:
  std::uint64_t declared_;
  std::string bytes_;
};

// Reads through libzip, which inflates the methods it supports.
Result<void, lib::AppError> read_plain(zip_file_t* entry, BoundedOutput& out) {
  std::array<char, kChunk> buffer{};
  // While the output is not full, room is at least 1, so a read of 0 bytes means the end of the
  // entry and not an empty request.
  while (!out.full()) {
    const zip_int64_t got = zip_fread(entry, buffer.data(), std::min(buffer.size(), out.room()));
    if (got < 0) return unexpected(read_failed(zip_file_strerror(entry)));
    if (got == 0) break;
    out.append(buffer.data(), static_cast<std::size_t>(got));
  }
  return {};
}

// Feeds the raw compressed bytes of the entry to `decode(input, size)`, which
// answers false once the stream has ended or the output is full.
template <typename Decode>
Result<void, lib::AppError> read_raw(zip_file_t* entry, Decode decode) {
  std::array<char, kChunk> buffer{};
  for (;;) {
    const zip_int64_t got = zip_fread(entry, buffer.data(), buffer.size());
    if (got < 0) return unexpected(read_failed(zip_file_strerror(entry)));
    // Running out of input is no error at this level; only the decoder's caller knows whether its
    // stream had ended.
    if (got == 0) return {};
    auto more = decode(buffer.data(), static_cast<std::size_t>(got));
    if (!more) return unexpected(std::move(more.error()));
    if (!*more) return {};
  }
}

Result<void, lib::AppError> read_zstd(zip_file_t* entry, BoundedOutput& out) {
  const std::unique_ptr<ZSTD_DStream, decltype(&ZSTD_freeDStream)> stream(ZSTD_createDStream(), &ZSTD_freeDStream);
  if (!stream) return unexpected(read_failed("out of memory"));
  bool ended = false;
  auto read = read_raw(entry, [&](const char* data, std::size_t size) -> Result<bool, lib::AppError> {
    ZSTD_inBuffer input{data, size, 0};
    while (!out.full()) {
      // Growing by at most 64 KiB keeps memory in step with what is really decoded, not with the
      // declared size. For 100,000 declared bytes, full pieces would be 65,536 and then 34,465.
      const std::size_t room = std::min(out.room(), kChunk);
      ZSTD_outBuffer output{out.grow(room), room, 0};
      const std::size_t status = ZSTD_decompressStream(stream.get(), &output, &input);
      // Trimmed before the error check and before full() is read again, so that only decoded bytes
      // are counted.
      out.give_back(room - output.pos);
      if (ZSTD_isError(status)) return unexpected(read_failed(ZSTD_getErrorName(status)));
      ended = status == 0;
      // All input taken and room left over: the decoder holds nothing more for now.
      if (input.pos == input.size && output.pos < room) break;
    }
    return !out.full();
  });
  if (!read) return read;
  if (!ended && !out.full()) return unexpected(read_failed("zstd stream is truncated"));
  return {};
}

Result<void, lib::AppError> read_xz(zip_file_t* entry, BoundedOutput& out) {
  lzma_stream stream = LZMA_STREAM_INIT;
  // A stream that needs more than the memory limit makes lzma_code fail instead of allocating it.
  // The guard comes after this check, so it only ever ends an initialized decoder.
  if (lzma_stream_decoder(&stream, kXzMemoryLimit, 0) != LZMA_OK) return unexpected(read_failed("out of memory"));
  const std::unique_ptr<lzma_stream, decltype(&lzma_end)> guard(&stream, &lzma_end);
  bool ended = false;
  auto read = read_raw(entry, [&](const char* data, std::size_t size) -> Result<bool, lib::AppError> {
    // Set once per input chunk; lzma_code advances both fields itself, so the loop below resumes
    // where it stopped.
    stream.next_in = reinterpret_cast<const std::uint8_t*>(data);
    stream.avail_in = size;
    while (!out.full() && !ended) {
      const std::size_t room = std::min(out.room(), kChunk);
      stream.next_out = reinterpret_cast<std::uint8_t*>(out.grow(room));
      stream.avail_out = room;
      const lzma_ret status = lzma_code(&stream, LZMA_RUN);
      out.give_back(stream.avail_out);
      if (status == LZMA_STREAM_END) {
        ended = true;
      } else if (status != LZMA_OK) {
        return unexpected(read_failed("xz stream is damaged (code " + std::to_string(status) + ")"));
      }
      // If the output piece was filled exactly, the decoder may still hold bytes although the
      // input is used up, so the loop goes round with a new piece.
      if (stream.avail_in == 0 && stream.avail_out > 0) break;
    }
    return !out.full() && !ended;
  });
  if (!read) return read;
  // An overfull output also leaves the stream unfinished, but that is not truncation; finish
  // reports it as a size mismatch.
  if (!ended && !out.full()) return unexpected(read_failed("xz stream is truncated"));
  return {};
}

Result<std::string, lib::AppError> read_document_xml(zip_t* archive, zip_uint64_t index, const zip_stat_t& stat) {
  const auto method = static_cast<std::int32_t>(stat.comp_method);
  const bool through_libzip = zip_compression_method_supported(method, 0) != 0;
  // Debian's libzip lacks zstd and xz: those entries are read raw and decoded here.
  if (!through_libzip && method != kZstdMethod && method != kXzMethod) {
    return unexpected(read_failed("unsupported compression method " + std::to_string(method)));
  }
  // ZIP_FL_COMPRESSED makes zip_fread hand over the stored bytes undecoded, which is what
  // read_zstd and read_xz expect.
  const Entry entry(zip_fopen_index(archive, index, through_libzip ? 0 : ZIP_FL_COMPRESSED));
  if (!entry) return unexpected(read_failed(zip_strerror(archive)));
  BoundedOutput out(stat.size);
  auto read = through_libzip          ? read_plain(entry.get(), out)
              : method == kZstdMethod ? read_zstd(entry.get(), out)
                                      : read_xz(entry.get(), out);
  if (!read) return unexpected(std::move(read.error()));
  return std::move(out).finish(stat.crc);
}

}  // namespace

Result<std::string, lib::AppError> docx_text(std::string_view bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with the caller: libzip reads `bytes` in place, so they must outlive
  // the archive.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return unexpected(lib::detailed_error(lib::ErrorKind::ParseFailed, "error.docx_archive_invalid", text));
  }
  const Archive archive(zip_open_from_source(source, ZIP_RDONLY, &error));
  if (!archive) {
    // Opening takes over the source only on success, so it is freed by hand here and nowhere else.
    // The error text is copied before zip_error_fini releases it.
    zip_source_free(source);
    const std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return unexpected(lib::detailed_error(lib::ErrorKind::ParseFailed, "error.docx_archive_invalid", text));
  }
  zip_error_fini(&error);

  const zip_int64_t index = zip_name_locate(archive.get(), kDocumentXml, 0);  // case-sensitive
  if (index < 0) return unexpected(lib::plain_error(lib::ErrorKind::ParseFailed, "error.docx_missing_document_xml"));
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive.get(), static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
      (stat.valid & ZIP_STAT_SIZE) == 0 || (stat.valid & ZIP_STAT_COMP_METHOD) == 0 ||
      (stat.valid & ZIP_STAT_CRC) == 0) {
    return unexpected(read_failed(zip_strerror(archive.get())));
  }
  // Checked before BoundedOutput is built from the same number, which keeps its room arithmetic
  // and its buffer within this limit.
  if (stat.size > kMaxDocumentXmlBytes)
    return unexpected(lib::plain_error(lib::ErrorKind::TooLarge, "error.resume_too_large"));
  auto xml = read_document_xml(archive.get(), static_cast<zip_uint64_t>(index), stat);
  if (!xml) return unexpected(std::move(xml.error()));
  return document_xml_text(*xml);
}

}  // namespace parlune::profile
