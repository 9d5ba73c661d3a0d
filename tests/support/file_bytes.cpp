/*
 * Reads and writes whole files in binary mode, so no byte is translated; a file that cannot be
 * opened reads as empty.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>

namespace parlune::test {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace parlune::test
