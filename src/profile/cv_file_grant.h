// The one résumé file most recently dropped on the settings window: the only
// path the résumé import accepts, once, shortly after the drop.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace parlune::profile {

struct CvFileGrant {
  std::mutex mutex;
  std::optional<std::filesystem::path> path;         // absent when no file is granted
  std::chrono::steady_clock::time_point granted_at;  // meaningful only while path is present
};

// How long after its drop a granted file is accepted.
inline constexpr std::chrono::seconds kCvGrantLifetime{15};

// A drop of exactly one file grants it; any other drop clears the grant.
void grant_dropped_file(CvFileGrant& grant, const std::vector<std::filesystem::path>& dropped,
                        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

// Takes the grant for an import of `requested`: true when it is the granted file
// and its lifetime has not passed. The grant is cleared whatever the outcome.
bool take_granted_file(CvFileGrant& grant, const std::filesystem::path& requested,
                       std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());

}  // namespace parlune::profile
