// A program's processes as the desktop benchmarks read them from /proc: the
// program and every process below it (its page processes and their helpers),
// their CPU time and their proportional set size.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace parlune::bench {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fields of /proc/PID/stat after the command's name: state first.
inline std::vector<std::string> stat_fields(pid_t pid) {
  const std::string stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 2));
  return {std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
}

// The process and every process below it, the root first.
inline std::vector<pid_t> family(pid_t root) {
  std::map<pid_t, pid_t> parent_of;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto fields = stat_fields(std::stoi(name));
    if (fields.size() > 1) parent_of[std::stoi(name)] = std::stoi(fields[1]);
  }
  std::vector<pid_t> members{root};
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (const auto& [pid, parent] : parent_of) {
      if (parent == members[i]) members.push_back(pid);
    }
  }
  return members;
}

// User and system time of the family, in clock ticks.
inline long long cpu_ticks(pid_t root) {
  long long ticks = 0;
  for (const pid_t pid : family(root)) {
    const auto fields = stat_fields(pid);
    if (fields.size() > 12) ticks += std::stoll(fields[11]) + std::stoll(fields[12]);
  }
  return ticks;
}

// The process's proportional set size, or one part of it ("Pss_Anon:", its
// private memory, which no other process on the machine shares or splits).
inline double pss_mb(pid_t pid, std::string_view field = "Pss:") {
  std::istringstream rollup(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024.0;
  }
  return 0;
}

// Waits until the family is done starting: under a tenth of a core over a
// quarter of a second (at most 20 s). A user's next action comes then.
inline void wait_settled(pid_t root) {
  const long long quiet = sysconf(_SC_CLK_TCK) / 40;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (long long before = cpu_ticks(root);;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const long long now = cpu_ticks(root);
    if (now - before < quiet || std::chrono::steady_clock::now() > limit) return;
    before = now;
  }
}

}  // namespace parlune::bench
