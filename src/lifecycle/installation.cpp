/*
 * Reads one file beside the executable in two ways: its content gives the locale, its write time
 * the marker. Each reader turns a missing folder or a failed read into a fallback value, which is
 * why the commands have no error path. The commands find the folder first and then leave the file
 * access to the pool, with the same fallback if that work yields nothing.
 */
#include "lifecycle/installation.h"

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <system_error>

#include "lib/app_error.h"
#include "lib/app_handle.h"
#include "rt/task_pool.h"

namespace parlune::lifecycle {
namespace {

// `__extension__` keeps pedantic builds from warning about this non-standard type.
// `std::to_string` does not take it, hence `decimal` below.
__extension__ typedef unsigned __int128 Uint128;

// Offset between 1601-01-01 and 1970-01-01 in 100-ns units.
constexpr Uint128 kUnitsFrom1601To1970 = 116'444'736'000'000'000ULL;

// UTF-8 encodings of the Unicode White_Space characters, longest first.
constexpr std::array<std::string_view, 25> kWhiteSpace = {
    "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007",
    "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\u0085",
    "\u00A0", "\t",     "\n",     "\v",     "\f",     "\r",     " ",
};

// Trims Unicode white space at both ends. Bytes that are not valid UTF-8 are never
// white space, so text that is not UTF-8 stays different from any locale name.
std::string_view trim_white_space(std::string_view text) {
  // Removes at most one character per call, as a whole UTF-8 sequence. For "id-ID\r\n" the back
  // loop drops "\n", then "\r", and stops at "D"; empty text matches no entry, so both loops end.
  auto strip_one = [&](bool front) {
    for (auto space : kWhiteSpace) {
      if (front ? text.starts_with(space) : text.ends_with(space)) {
        front ? text.remove_prefix(space.size()) : text.remove_suffix(space.size());
        return true;
      }
    }
    return false;
  };
  while (strip_one(true)) {
  }
  while (strip_one(false)) {
  }
  return text;
}

std::string decimal(Uint128 value) {
  std::string digits;
  // The body runs once even for zero, which gives "0" and not an empty string.
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(value % 10)));
    value /= 10;
  } while (value != 0);
  return digits;
}

}  // namespace

std::optional<std::filesystem::path> running_executable_folder() {
  std::error_code error;
  // The link exists on Linux; elsewhere the error code is set and the callers use their fallbacks.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !executable.has_parent_path()) {
    return std::nullopt;
  }
  return executable.parent_path();
}

std::string read_installer_locale_file(const std::optional<std::filesystem::path>& folder) {
  if (!folder) {
    return "en-US";
  }
  std::ifstream file(*folder / kInstallerLocaleFile, std::ios::binary);
  const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Checked after reading because `bad()` can only report a failure that has already happened.
  if (!file.is_open() || file.bad()) {
    return "en-US";
  }
  // The comparison is case-sensitive: "id-id" gives "en-US".
  return trim_white_space(content) == "id-ID" ? "id-ID" : "en-US";
}

std::string installation_marker_of(std::int64_t unix_nanos) {
  // Must come before the cast below, where a negative value would wrap to a huge unsigned one.
  if (unix_nanos < 0) {
    return {};
  }
  // The installer's clock counts 100-ns units since 1601; finer digits do not exist there.
  const Uint128 units = kUnitsFrom1601To1970 + static_cast<Uint128>(unix_nanos) / 100;
  // Cuts the last two digits to zeros: 1700000000123456789 becomes 1700000000123456700.
  return decimal((units - kUnitsFrom1601To1970) * 100);
}

std::string read_installation_marker(const std::optional<std::filesystem::path>& folder) {
  if (!folder) {
    return {};
  }
  std::error_code error;
  const auto written = std::filesystem::last_write_time(*folder / kInstallerLocaleFile, error);
  if (error) {
    return {};
  }
  // The file clock's epoch depends on the library, so the time is converted to the system clock
  // before it is counted.
  const auto since_1970 = std::chrono::file_clock::to_sys(written).time_since_epoch();
  return installation_marker_of(std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count());
}

std::string read_installation_locale(const std::optional<std::filesystem::path>& folder) {
  return rt::try_run_blocking([&] { return read_installer_locale_file(folder); }).value_or("en-US");
}

void register_installation_commands(lib::CommandRegistry& commands) {
  commands.add(
      "installation_locale",
      [](lib::AppHandle& app) -> Result<std::string, lib::AppError> {
        return read_installation_locale(app.executable_folder());
      },
      lib::app_handle);
  commands.add(
      "installation_marker",
      [](lib::AppHandle& app) -> Result<std::string, lib::AppError> {
        const auto folder = app.executable_folder();
        return rt::try_run_blocking([&] { return read_installation_marker(folder); }).value_or(std::string());
      },
      lib::app_handle);
}

}  // namespace parlune::lifecycle
