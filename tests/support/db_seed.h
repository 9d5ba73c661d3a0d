// Rows seeded straight into a test database, for tests whose subject is not
// the repository that owns them.
#pragma once

#include <cstdint>
#include <string>

#include "support/temp_database.h"

namespace parlune::test {

void seed_profile(const TempDatabase& db, const std::string& id, std::int64_t updated_at = 1);
void seed_session(const TempDatabase& db, const std::string& id, const std::string& profile_id,
                  std::int64_t started_at = 1000, bool save_transcript = true);
// Gives the new message's id.
std::int64_t seed_message(const TempDatabase& db, const std::string& session_id, std::uint32_t turn_seq,
                          const std::string& role, const std::string& content, std::int64_t created_at = 1000);

}  // namespace parlune::test
