/*
 * Makes a uniquely named folder under the system's temporary directory; if that fails, the path
 * stays empty and the destructor removes nothing.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <string>
#include <system_error>

namespace parlune::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "parlune-test.XXXXXX").string();
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace parlune::test
