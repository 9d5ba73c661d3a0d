// Where the desktop program keeps mirtoai.db: the per-user data folder of the
// application id, created with its parents before the file is opened.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"

namespace parlune::db {

inline constexpr const char* kAppIdentifier = "com.mirtoai.desktop";
inline constexpr const char* kDatabaseFileName = "mirtoai.db";

// ${XDG_DATA_HOME:-$HOME/.local/share}/com.mirtoai.desktop; an unset, empty or
// relative XDG_DATA_HOME falls back to HOME. Fails when neither gives a folder.
Result<std::filesystem::path, std::string> app_data_folder();

// Creates `folder` with every missing parent and gives the path of mirtoai.db in it.
Result<std::filesystem::path, std::string> prepare_database_path(const std::filesystem::path& folder);

}  // namespace parlune::db
