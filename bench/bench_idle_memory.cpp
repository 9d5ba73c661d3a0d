// Memory of the desktop program left idle on a fresh data folder, against a bare
// WebKitGTK program with the same two windows (a shown one-element page and a
// hidden one): the proportional set size (PSS) of the main process and of each
// WebKit process it started, medians of three runs. Run under
// tests/headless-env --wm; `--bare` runs the bare program itself.
#include <gtk/gtk.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bare_windows.h"
#include "support/process.h"

namespace {

constexpr int kRuns = 3;
constexpr auto kIdle = std::chrono::seconds(20);

int run_bare(int argc, char** argv) {
  gtk_init(&argc, &argv);
  (void)parlune::bench::open_bare_windows(nullptr, false);
  gtk_main();
  return 0;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The process and every process below it.
std::vector<pid_t> family(pid_t root) {
  std::map<pid_t, pid_t> parent_of;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = read_text(entry.path() / "stat");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parent_of[std::stoi(name)] = parent;
  }
  std::vector<pid_t> members{root};
  for (std::size_t i = 0; i < members.size(); ++i) {
    for (const auto& [pid, parent] : parent_of) {
      if (parent == members[i]) members.push_back(pid);
    }
  }
  return members;
}

double pss_mb(pid_t pid) {
  std::istringstream rollup(read_text("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Pss:", 0) == 0) return std::stod(line.substr(4)) / 1024.0;
  }
  return 0;
}

// The main process, the network process, and the web processes largest first.
std::map<std::string, double> measure(const std::vector<std::string>& argv) {
  const std::string home = std::filesystem::temp_directory_path() / ("idle-memory-" + std::to_string(getpid()));
  std::filesystem::remove_all(home);
  for (const char* folder : {"", "/data", "/config", "/cache"}) std::filesystem::create_directories(home + folder);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
  std::map<std::string, double> sizes;
  {
    parlune::test::ChildProcess program(argv);
    std::this_thread::sleep_for(kIdle);
    std::vector<double> web;
    double network = 0;
    // The program is this one's only child, the first after itself.
    const std::vector<pid_t> members = family(getpid());
    for (const pid_t pid : members) {
      const std::string command = read_text("/proc/" + std::to_string(pid) + "/cmdline");
      if (command.find("WebKitWebProcess") != std::string::npos)
        web.push_back(pss_mb(pid));
      else if (command.find("WebKitNetworkProcess") != std::string::npos)
        network += pss_mb(pid);
    }
    std::sort(web.rbegin(), web.rend());
    sizes["1 main"] = members.size() > 1 ? pss_mb(members[1]) : 0;
    sizes["2 network"] = network;
    for (std::size_t i = 0; i < web.size(); ++i) sizes["3 web " + std::to_string(i + 1)] = web[i];
    double total = 0;
    for (const auto& [name, size] : sizes) total += size;
    sizes["4 total"] = total;
  }
  std::filesystem::remove_all(home);
  return sizes;
}

void report(const std::string& title, const std::vector<std::string>& argv) {
  std::map<std::string, std::vector<double>> runs;
  for (int run = 0; run < kRuns; ++run) {
    for (const auto& [name, size] : measure(argv)) runs[name].push_back(size);
  }
  std::cout << title << " (PSS, MB, median of " << kRuns << ")\n";
  for (auto& [name, sizes] : runs) {
    std::sort(sizes.begin(), sizes.end());
    std::cout << "  " << std::setw(10) << std::left << name.substr(2) << std::right << std::fixed
              << std::setprecision(1) << std::setw(8) << sizes[sizes.size() / 2] << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare") return run_bare(argc, argv);
  report("desktop program", {PARLUNE_DESKTOP_PROGRAM});
  report("bare WebKitGTK", {"/proc/self/exe", "--bare"});
  return 0;
}
