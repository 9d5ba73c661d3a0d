// The shared record of the data's state since the start (DataState), and the
// folder it is in, for the commands that report it and start a fresh database.
#pragma once

#include <filesystem>
#include <mutex>
#include <utility>

#include "db/data_state.h"

namespace parlune::db {

class DataStatus {
 public:
  DataStatus(std::filesystem::path folder, DataState state) : folder_(std::move(folder)), state_(std::move(state)) {}

  const std::filesystem::path& folder() const { return folder_; }
  DataState state() const {
    std::lock_guard lock(mutex_);
    return state_;
  }
  void set(DataState state) {
    std::lock_guard lock(mutex_);
    state_ = std::move(state);
  }

 private:
  const std::filesystem::path folder_;
  mutable std::mutex mutex_;
  DataState state_;
};

}  // namespace parlune::db
