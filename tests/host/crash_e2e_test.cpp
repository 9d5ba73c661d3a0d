// The real parlune_test_host killed with SIGKILL, as a crash or a power button
// would end it: during writes, and during a first start. After each restart the
// database passes SQLite's integrity check, holds every acknowledged write, and
// a session left open by the crash is closed and marked interrupted.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/uuid.h"
#include "host_process.h"
#include "profile/profile_record.h"
#include "support/process.h"
#include "support/temp_dir.h"

extern char** environ;

namespace parlune::host {
namespace {

// The host may hold a write lock a moment (its start's own writes): sqlite3
// waits for it as the program's readers do.
std::string sql(const std::filesystem::path& data, const std::string& query) {
  return test::program_output({"sqlite3", "-cmd", ".timeout 10000", (data / "mirtoai.db").string(), query})
      .value_or("<sqlite3 failed>");
}

std::set<std::string> stored_presets(const std::filesystem::path& data) {
  std::set<std::string> ids;
  std::istringstream rows(sql(data, "SELECT id FROM session_presets"));
  for (std::string id; std::getline(rows, id);) ids.insert(id);
  return ids;
}

// The number in the stored name of the preset; 0 when there is none.
int stored_number(const std::filesystem::path& data, const std::string& id) {
  const auto name = sql(data, "SELECT json_extract(payload, '$.name') FROM session_presets WHERE id = '" + id + "'");
  return name.starts_with("save ") ? std::stoi(name.substr(5)) : 0;
}

int save_preset(httplib::Client& client, const std::string& id, int number) {
  const nlohmann::json arguments{{"id", id}, {"name", "save " + std::to_string(number)}};
  const auto answer = client.Post("/invoke/preset_save", arguments.dump(), "application/json");
  return answer ? answer->status : 0;
}

// Each writer saves its own preset again and again under a rising number, over
// its own connection, until the host is gone. A restart must find at least the
// last answered number and at most the last sent one.
struct Writer {
  std::string id = base::new_uuid_v4();
  int sent = 0;
  int acknowledged = 0;
};

class Writers {
 public:
  Writers(const HostProcess& host, std::vector<Writer>& writers) {
    for (auto& writer : writers) {
      threads_.emplace_back([this, &writer, client = host.client()]() mutable {
        for (;;) {
          const int number = writer.sent + 1;
          writer.sent = number;
          const bool saved = save_preset(client, writer.id, number) == 200;
          std::lock_guard lock(mutex_);
          if (saved) {
            writer.acknowledged = number;
            ++acknowledged_;
          } else {
            ++ended_;
          }
          changed_.notify_all();
          if (!saved) return;
        }
      });
    }
  }
  ~Writers() { join(); }

  // False when every writer ended first: the living host refused or dropped a save.
  bool wait_for(int acknowledged) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return acknowledged_ >= acknowledged || ended_ == threads_.size(); });
    return acknowledged_ >= acknowledged;
  }
  // Once the host is gone.
  void join() {
    for (auto& thread : threads_) thread.join();
    threads_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int acknowledged_ = 0;
  std::size_t ended_ = 0;
  std::vector<std::thread> threads_;
};

TEST(TestHostCrash, TwentyKillsDuringWritesLoseNoAcknowledgedWrite) {
  test::TempDir data;
  std::vector<Writer> writers(3);
  for (int round = 0; round <= 20; ++round) {
    HostProcess host(data.path());
    ASSERT_TRUE(host.started()) << "round " << round << "\n" << host.output();
    ASSERT_EQ(sql(data.path(), "PRAGMA integrity_check"), "ok\n") << "round " << round;
    for (auto& writer : writers) {
      const int stored = stored_number(data.path(), writer.id);
      EXPECT_GE(stored, writer.acknowledged) << "round " << round << ": an acknowledged save is gone";
      EXPECT_LE(stored, writer.sent) << "round " << round;
      writer.sent = std::max(writer.sent, stored);
    }
    if (round > 0) {
      EXPECT_EQ(sql(data.path(),
                    "SELECT ended_at IS NOT NULL, EXISTS(SELECT 1 FROM interrupted_sessions i WHERE "
                    "i.session_id = s.id) FROM sessions s WHERE s.id = 'open-" +
                        std::to_string(round - 1) + "'"),
                "1|1\n")
          << "round " << round << ": the session the crash left open was not repaired";
    }
    if (round == 20) break;

    Writers writing(host, writers);
    // Later rounds kill later, with more written since the start.
    const bool written = writing.wait_for(round % 5 * 4 + 1);
    host.kill();
    writing.join();
    EXPECT_TRUE(written) << "round " << round << ": a save failed\n" << host.output();
    // The session that was running when the program died, written beside the
    // log the crash left.
    ASSERT_EQ(sql(data.path(), "INSERT INTO sessions (id, profile_id, title, started_at) VALUES ('open-" +
                                   std::to_string(round) + "', '" + std::string(profile::kGeneralProfileId) +
                                   "', 'killed', 1766000000000)"),
              "");
  }
  for (const auto& writer : writers) EXPECT_GT(writer.acknowledged, 0);
}

// Starts the host on a fresh folder and kills it at the given write to that
// folder (counted by inotify; a first start makes about 85), or once it listens
// when the start writes less.
void kill_during_first_start(const std::filesystem::path& data, int writes) {
  std::filesystem::create_directories(data);
  const int watch = inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, data.c_str(), IN_MODIFY | IN_CREATE), 0);
  int output[2];
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const std::string folder = data.string();
  char* argv[] = {const_cast<char*>(PARLUNE_TEST_HOST_BINARY), const_cast<char*>("--data"),
                  const_cast<char*>(folder.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, PARLUNE_TEST_HOST_BINARY, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);

  std::string printed;
  int seen = 0;
  while (seen < writes && printed.find("listening ") == std::string::npos) {
    pollfd ready[] = {{watch, POLLIN, 0}, {output[0], POLLIN, 0}};
    if (poll(ready, 2, -1) < 0) break;
    char buffer[4096];
    if (ready[0].revents & POLLIN) {
      const auto length = read(watch, buffer, sizeof buffer);
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        ++seen;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    if (ready[1].revents & (POLLIN | POLLHUP)) {
      const auto length = read(output[0], buffer, sizeof buffer);
      if (length <= 0) break;
      printed.append(buffer, static_cast<std::size_t>(length));
    }
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  close(output[0]);
  close(watch);
}

TEST(TestHostCrash, KillsDuringAFirstStartLeaveADatabaseTheNextStartUses) {
  for (int writes : {1, 2, 3, 5, 8, 13, 21, 34, 55, 70}) {
    test::TempDir parent;
    const auto data = parent.path() / "data";
    kill_during_first_start(data, writes);
    HostProcess host(data);
    ASSERT_TRUE(host.started()) << "killed at write " << writes << "\n" << host.output();
    EXPECT_EQ(sql(data, "PRAGMA integrity_check"), "ok\n") << "killed at write " << writes;
    auto client = host.client();
    const auto id = base::new_uuid_v4();
    EXPECT_EQ(save_preset(client, id, 1), 200) << "killed at write " << writes;
    EXPECT_EQ(stored_presets(data), std::set<std::string>{id}) << "killed at write " << writes;
    host.kill();
  }
}

}  // namespace
}  // namespace parlune::host
