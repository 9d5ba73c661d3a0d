// Semantic versions as SemVer 2.0.0 writes them (no leading "v", no leading
// zeros), with their precedence order.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parlune::updates {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers
  std::vector<std::string> build;

  // Equal in every part, build included.
  bool operator==(const SemVer&) const = default;
};

std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: the build part is ignored; a pre-release ranks below its release.
std::strong_ordering precedence(const SemVer& a, const SemVer& b);

}  // namespace parlune::updates
