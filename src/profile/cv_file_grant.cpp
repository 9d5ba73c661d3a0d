/*
 * Holds at most one dropped path under a mutex, set by a drop and used up by the next import
 * request.
 */
#include "profile/cv_file_grant.h"

namespace parlune::profile {

void grant_dropped_file(CvFileGrant& grant, const std::vector<std::filesystem::path>& dropped,
                        std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(grant.mutex);
  if (dropped.size() == 1) {
    grant.path = dropped.front();
    grant.granted_at = now;
  } else {
    grant.path.reset();
  }
}

bool take_granted_file(CvFileGrant& grant, const std::filesystem::path& requested,
                       std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(grant.mutex);
  // Emptying the grant before the comparison makes it single use: a wrong path or a late request
  // spends it too.
  const auto granted = std::exchange(grant.path, std::nullopt);
  return granted && *granted == requested && now - grant.granted_at < kCvGrantLifetime;
}

}  // namespace parlune::profile
