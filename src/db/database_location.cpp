/*
 * Builds the data folder's path from the environment, then creates that folder and names the
 * database file in it. app_data_folder touches no disk; failures of either step come back as
 * message text.
 */
#include "db/database_location.h"

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

namespace parlune::db {

Result<std::filesystem::path, std::string> app_data_folder() {
  std::filesystem::path base;
  // The null test must come first, since a path cannot be built from a null pointer.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return unexpected(std::string("no data folder: neither XDG_DATA_HOME nor HOME is set"));
  }
  return base / kAppIdentifier;
}

Result<std::filesystem::path, std::string> prepare_database_path(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return unexpected(fmt::format("cannot create {}: {}", folder.string(), error.message()));
  return folder / kDatabaseFileName;
}

}  // namespace parlune::db
