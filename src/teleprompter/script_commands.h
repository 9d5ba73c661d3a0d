// The teleprompter scripts of each profile: list, save, select and delete,
// each change announced with "teleprompter-changed" and the profile id.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "db/repo.h"
#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "lib/command_registry.h"
#include "teleprompter/teleprompter_script_record.h"

namespace parlune::teleprompter {

inline constexpr const char* kTeleprompterChangedEvent = "teleprompter-changed";
inline constexpr const char* kInvalidScriptText =
    "Pilih profil tersimpan, isi judul dan naskah. Maks. judul 240 byte, konteks lowongan 40 KB, naskah 200 KB.";
inline constexpr std::size_t kMaxTitleBytes = 240;
inline constexpr std::size_t kMaxPositionBytes = 500;
inline constexpr std::size_t kMaxCompanyBytes = 500;
inline constexpr std::size_t kMaxVacancyBytes = 40'000;
inline constexpr std::size_t kMaxContentBytes = 200'000;

// One refusal for every broken rule, checked on the text as received.
Result<void, lib::AppError> validate_teleprompter_script(const TeleprompterScript& script);

Result<std::vector<TeleprompterScript>, lib::AppError> teleprompter_list(const std::string& profile_id,
                                                                         const db::DbRepo& db);
Result<void, lib::AppError> teleprompter_save(TeleprompterScript script, lib::AppHandle& app, const db::DbRepo& db);
Result<void, lib::AppError> teleprompter_select(const std::string& profile_id, const std::string& id,
                                                lib::AppHandle& app, const db::DbRepo& db);
Result<void, lib::AppError> teleprompter_delete(const std::string& profile_id, const std::string& id,
                                                lib::AppHandle& app, const db::DbRepo& db);

void register_teleprompter_script_commands(lib::CommandRegistry& commands);

}  // namespace parlune::teleprompter
