// One instance per user on Linux: a lock file and a Unix socket in a 0700
// folder of the user's runtime folder. A later start finds the lock held,
// tells the first over the socket (the peer's user is checked) and ends.
// Neither step needs a display: the program takes the instance before it
// starts the toolkit, so a later start hands over without starting it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/single_instance.h"

namespace parlune::platform::linux_desktop {

class UnixSingleInstance final : public SingleInstance {
 public:
  // `folder_name` is created under $XDG_RUNTIME_DIR (or a private folder in /tmp).
  explicit UnixSingleInstance(std::string folder_name);
  ~UnixSingleInstance() override;

  // Holds the lock and listens (connections wait until claim() serves them),
  // or tells the instance that holds it. Taken by claim() when not before.
  Result<InstanceRole, std::string> take();
  Result<InstanceRole, std::string> claim(std::function<void(SecondLaunch)> on_second_launch) override;

  void on_connection();

  // How long a connected peer may take to send its message.
  static constexpr std::chrono::milliseconds kPeerTime{2000};
  static constexpr std::size_t kMaxPeers = 16;

 private:
  struct Peer;
  bool on_peer_readable(Peer* peer);
  void drop_peer(Peer* peer);

  std::string folder_name_;
  std::optional<InstanceRole> role_;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  unsigned watch_ = 0;
  std::filesystem::path socket_path_;
  std::function<void(SecondLaunch)> on_second_launch_;
  std::vector<Peer*> peers_;
};

}  // namespace parlune::platform::linux_desktop
