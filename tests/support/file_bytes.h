// A whole file's bytes, read or written at once, for test fixtures.
#pragma once

#include <filesystem>
#include <string>

namespace parlune::test {

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace parlune::test
