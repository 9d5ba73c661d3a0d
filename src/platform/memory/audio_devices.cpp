/*
 * Simulates an audio host whose devices, failures and samples are set by its user. The host, its
 * devices and its streams share one State through shared_ptr, so devices and streams may outlive
 * the host. Samples reach a stream's callbacks from the host's deliver, on the calling thread, or
 * from the stream's own thread, which plays the device's scripted steps. State's mutex guards the
 * device list, the stream list and the injected errors, and a stream's mutex guards its playing
 * flag; where both are needed, State's is taken first.
 */
#include "platform/memory/audio_devices.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stop_token>
#include <thread>

namespace parlune::platform::memory {

class MemoryStream;

namespace {

// Returns a view into the data, not a copy, so the data must outlive the block. Offset and count
// are in samples, not frames, and must lie within the data.
SampleBlock as_block(const SampleData& data, std::size_t offset, std::size_t count) {
  return std::visit(
      [&](const auto& samples) -> SampleBlock {
        using T = typename std::decay_t<decltype(samples)>::value_type;
        return std::span<const T>(samples.data() + offset, count);
      },
      data);
}

std::size_t sample_count(const SampleData& data) {
  return std::visit([](const auto& samples) { return samples.size(); }, data);
}

}  // namespace

struct MemoryAudioHost::State {
  mutable std::mutex mutex;
  std::vector<DeviceSpec> devices;  // in enumeration order
  // Only names are kept, and they need not match a listed device; default_of looks them up when
  // asked.
  std::optional<std::string> default_input;
  std::optional<std::string> default_output;
  // While one of these three is set, the matching call fails with its text; storing an empty
  // optional ends that.
  std::optional<std::string> enumeration_error;
  std::optional<std::string> default_error;
  std::optional<std::string> build_error;
  // Not owned: build_capture_stream adds a stream and the stream's destructor takes it out.
  std::vector<MemoryStream*> streams;
  // Keyed by device rather than stream, so a count remains after its stream is gone.
  std::map<std::pair<Direction, std::string>, std::size_t> finished_playbacks;

  std::optional<std::string>& default_of(Direction direction) {
    return direction == Direction::Input ? default_input : default_output;
  }

  // Returns the first match. The pointer leads into the vector, so it holds only under the mutex
  // and until the vector changes.
  const DeviceSpec* find(Direction direction, const std::string& name) const {
    for (const auto& d : devices) {
      if (d.direction == direction && d.name == name) return &d;
    }
    return nullptr;
  }

  // The _locked methods expect the caller to hold the mutex; locking it again in them would
  // deadlock.
  void fail_streams_locked(Direction direction, const std::string& name, const std::string& message);
  bool remove_locked(Direction direction, const std::string& name, const std::string& message);
};

class MemoryStream final : public AudioStream {
 public:
  // Copies what it needs from the spec, so the stream keeps working after its device has been
  // removed.
  MemoryStream(std::shared_ptr<MemoryAudioHost::State> state, const DeviceSpec& spec, CaptureCallbacks callbacks)
      : state_(std::move(state)),
        direction_(spec.direction),
        device_(spec.name),
        config_(spec.config),
        play_error_(spec.play_error),
        playback_(spec.playback),
        callbacks_(std::move(callbacks)) {}

  ~MemoryStream() override {
    // The player is joined before State's mutex is taken, because its failure and disconnect steps
    // lock that mutex themselves. Taking the lock first could leave both threads waiting for each
    // other.
    if (player_.joinable()) {
      player_.request_stop();
      player_.join();
    }
    std::lock_guard lock(state_->mutex);
    std::erase(state_->streams, this);
  }

  Result<void, AudioDeviceError> play() override {
    if (play_error_) return unexpected(AudioDeviceError{*play_error_});
    {
      std::lock_guard lock(mutex_);
      playing_ = true;
    }
    wake_.notify_all();
    // The script starts with the first successful play and runs once. A finished thread stays
    // joinable until joined, so a later play resumes a paused script but does not restart an ended
    // one.
    if (!playback_.empty() && !player_.joinable()) {
      player_ = std::jthread([this](std::stop_token stop) { run_playback(stop); });
    }
    return {};
  }

  Result<void, AudioDeviceError> pause() override {
    std::lock_guard lock(mutex_);
    // The player notices this before its next block; a block already on its way is still
    // delivered.
    playing_ = false;
    return {};
  }

  bool on(Direction direction, const std::string& name) const { return direction == direction_ && name == device_; }

  bool playing() const {
    std::lock_guard lock(mutex_);
    return playing_;
  }

  void deliver(SampleBlock block) { callbacks_.on_data(block); }
  void fail(const std::string& message) { callbacks_.on_error(AudioDeviceError{message}); }

 private:
  // Sleeps until `deadline` or a stop; false when stopped.
  bool sleep_until(std::stop_token& stop, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    // The predicate is constantly false, so the wake-up sent by play cannot shorten the sleep;
    // only the deadline or a stop ends it.
    wake_.wait_until(lock, stop, deadline, [] { return false; });
    return !stop.stop_requested();
  }

  // Waits while paused; false when stopped. True when it had to wait.
  bool wait_playing(std::stop_token& stop, bool& waited) {
    std::unique_lock lock(mutex_);
    // Taken before the wait, as playing_ is true again once a normal wait is over.
    waited = !playing_;
    return wake_.wait(lock, stop, [this] { return playing_; });
  }

  void play_samples(std::stop_token& stop, const SampleData& data) {
    using namespace std::chrono;
    // The lower bounds of 1 keep each block non-empty; with zero channels or a rate below 100 the
    // offset would otherwise never advance.
    const std::size_t channels = std::max<std::size_t>(config_.channels, 1);
    // One tick is 10 ms: 48000 Hz gives 480 frames, or 960 samples in stereo. A script of 1000
    // such samples is sent as blocks of 960 and 40.
    const std::size_t frames_per_tick = std::max<std::size_t>(config_.sample_rate / 100, 1);
    const std::size_t total = sample_count(data);
    auto next = steady_clock::now();
    for (std::size_t offset = 0; offset < total;) {
      bool waited = false;
      if (!wait_playing(stop, waited)) return;
      // Restarts the schedule after a pause; otherwise the ticks missed meanwhile would all be due
      // and go out in a burst.
      if (waited) next = steady_clock::now();
      // Also catches a stop requested while playing, for which wait_playing still returns true.
      if (!sleep_until(stop, next)) return;
      const std::size_t count = std::min(frames_per_tick * channels, total - offset);
      deliver(as_block(data, offset, count));
      offset += count;
      // Advances from the planned time, not the current one, so small delays do not add up.
      next += milliseconds(10);
    }
  }

  void run_playback(std::stop_token stop) {
    // The steps are not changed after construction, so the player reads them without a lock.
    for (const auto& step : playback_) {
      if (stop.stop_requested()) return;
      if (const auto* samples = std::get_if<PlaySamples>(&step)) {
        play_samples(stop, samples->samples);
      } else if (const auto* silence = std::get_if<PlaySilence>(&step)) {
        // The silence is plain waiting with no callback, and its time runs on even while the
        // stream is paused.
        if (!sleep_until(stop, std::chrono::steady_clock::now() + silence->duration)) return;
      } else if (const auto* failure = std::get_if<FailStreams>(&step)) {
        // Reaches the open streams of this device, this one included.
        std::lock_guard lock(state_->mutex);
        state_->fail_streams_locked(direction_, device_, failure->message);
      } else if (const auto* gone = std::get_if<Disconnect>(&step)) {
        std::lock_guard lock(state_->mutex);
        state_->remove_locked(direction_, device_, gone->message);
      }
    }
    // play_samples does not report a stop, so one in the last step is noticed here; only scripts
    // that ran to their end are counted.
    if (stop.stop_requested()) return;
    std::lock_guard lock(state_->mutex);
    ++state_->finished_playbacks[{direction_, device_}];
  }

  std::shared_ptr<MemoryAudioHost::State> state_;
  Direction direction_;
  std::string device_;
  StreamConfig config_;
  std::optional<std::string> play_error_;
  std::vector<PlaybackStep> playback_;
  CaptureCallbacks callbacks_;

  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  bool playing_ = false;
  std::jthread player_;
};

namespace {

// Holds a copy of the spec from the moment it was listed; name and config answer from that copy
// even after the device is removed.
class MemoryDevice final : public AudioDevice {
 public:
  MemoryDevice(std::shared_ptr<MemoryAudioHost::State> state, DeviceSpec spec)
      : state_(std::move(state)), spec_(std::move(spec)) {}

  Result<std::string, AudioDeviceError> name() const override {
    if (spec_.name_unreadable) return unexpected(AudioDeviceError{"device name unavailable"});
    return spec_.name;
  }

  Result<StreamConfig, AudioDeviceError> default_input_config() const override { return config_for(Direction::Input); }

  Result<StreamConfig, AudioDeviceError> default_output_config() const override {
    return config_for(Direction::Output);
  }

  // Ignores the requested config; the stream uses that of the device's present spec. A host-wide
  // build error comes first, then a missing device, then the device's own error.
  Result<std::unique_ptr<AudioStream>, AudioDeviceError> build_capture_stream(const StreamConfig&,
                                                                              CaptureCallbacks callbacks) override {
    std::lock_guard lock(state_->mutex);
    if (state_->build_error) return unexpected(AudioDeviceError{*state_->build_error});
    const DeviceSpec* current = state_->find(spec_.direction, spec_.name);
    if (current == nullptr) return unexpected(AudioDeviceError{"device not available"});
    if (current->build_error) return unexpected(AudioDeviceError{*current->build_error});
    auto stream = std::make_unique<MemoryStream>(state_, *current, std::move(callbacks));
    // Registered under the same lock as the lookup, so a removal cannot slip in between and miss
    // the new stream.
    state_->streams.push_back(stream.get());
    return std::unique_ptr<AudioStream>(std::move(stream));
  }

 private:
  Result<StreamConfig, AudioDeviceError> config_for(Direction direction) const {
    if (spec_.direction != direction) {
      return unexpected(
          AudioDeviceError{direction == Direction::Input ? "not an input device" : "not an output device"});
    }
    if (spec_.config_error) return unexpected(AudioDeviceError{*spec_.config_error});
    return spec_.config;
  }

  std::shared_ptr<MemoryAudioHost::State> state_;
  DeviceSpec spec_;
};

}  // namespace

void MemoryAudioHost::State::fail_streams_locked(Direction direction, const std::string& name,
                                                 const std::string& message) {
  for (MemoryStream* stream : streams) {
    // The error callback runs with State's mutex held, so it must not call back into the host or
    // destroy a stream.
    if (stream->on(direction, name)) stream->fail(message);
  }
}

bool MemoryAudioHost::State::remove_locked(Direction direction, const std::string& name, const std::string& message) {
  const bool removed =
      std::erase_if(devices, [&](const DeviceSpec& d) { return d.direction == direction && d.name == name; }) > 0;
  auto& fallback = default_of(direction);
  // Only the loss of the default moves it, to the first remaining device of that direction in list
  // order. Removing default A from A, B makes B the default; with nothing left there is none.
  if (fallback == name) {
    fallback.reset();
    for (const auto& d : devices) {
      if (d.direction == direction) {
        fallback = d.name;
        break;
      }
    }
  }
  // Streams are told even if no device matched, and they stay registered until their owners
  // destroy them.
  fail_streams_locked(direction, name, message);
  return removed;
}

MemoryAudioHost::MemoryAudioHost() : state_(std::make_shared<State>()) {}
MemoryAudioHost::~MemoryAudioHost() = default;

void MemoryAudioHost::add_device(DeviceSpec spec) {
  std::lock_guard lock(state_->mutex);
  auto& fallback = state_->default_of(spec.direction);
  // The first device of a direction becomes its default, as does one added while there is none.
  // The name must be copied before spec is moved below.
  if (!fallback) fallback = spec.name;
  state_->devices.push_back(std::move(spec));
}

bool MemoryAudioHost::remove_device(Direction direction, const std::string& name, const std::string& message) {
  std::lock_guard lock(state_->mutex);
  return state_->remove_locked(direction, name, message);
}

void MemoryAudioHost::set_default(Direction direction, std::optional<std::string> name) {
  std::lock_guard lock(state_->mutex);
  // The name is not checked; an unknown one makes the default query return a null device.
  state_->default_of(direction) = std::move(name);
}

void MemoryAudioHost::fail_enumeration(std::optional<std::string> message) {
  std::lock_guard lock(state_->mutex);
  state_->enumeration_error = std::move(message);
}

void MemoryAudioHost::fail_default_query(std::optional<std::string> message) {
  std::lock_guard lock(state_->mutex);
  state_->default_error = std::move(message);
}

void MemoryAudioHost::fail_builds(std::optional<std::string> message) {
  std::lock_guard lock(state_->mutex);
  state_->build_error = std::move(message);
}

void MemoryAudioHost::deliver(Direction direction, const std::string& name, const SampleData& samples) {
  std::lock_guard lock(state_->mutex);
  for (MemoryStream* stream : state_->streams) {
    // Paused streams are skipped. The samples go out as one block without pacing, and the callback
    // runs under State's mutex, so it must not call the host.
    if (stream->on(direction, name) && stream->playing()) stream->deliver(as_block(samples, 0, sample_count(samples)));
  }
}

void MemoryAudioHost::fail_streams(Direction direction, const std::string& name, const std::string& message) {
  std::lock_guard lock(state_->mutex);
  state_->fail_streams_locked(direction, name, message);
}

std::size_t MemoryAudioHost::open_streams(Direction direction, const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  // Counts built streams until their destruction, whether playing, paused or failed.
  return static_cast<std::size_t>(std::count_if(state_->streams.begin(), state_->streams.end(),
                                                [&](MemoryStream* stream) { return stream->on(direction, name); }));
}

std::size_t MemoryAudioHost::finished_playbacks(Direction direction, const std::string& name) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->finished_playbacks.find({direction, name});
  return found == state_->finished_playbacks.end() ? 0 : found->second;
}

namespace {

Result<AudioDeviceList, AudioDeviceError> list(const std::shared_ptr<MemoryAudioHost::State>& state,
                                               Direction direction) {
  std::lock_guard lock(state->mutex);
  if (state->enumeration_error) return unexpected(AudioDeviceError{*state->enumeration_error});
  AudioDeviceList devices;
  for (const auto& d : state->devices) {
    if (d.direction == direction) devices.push_back(std::make_unique<MemoryDevice>(state, d));
  }
  return devices;
}

// Tells two cases apart: an injected failure is an error, while no default, or one that names an
// absent device, is a success holding a null pointer.
Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_of(const std::shared_ptr<MemoryAudioHost::State>& state,
                                                                  Direction direction) {
  std::lock_guard lock(state->mutex);
  if (state->default_error) return unexpected(AudioDeviceError{*state->default_error});
  const auto& name = state->default_of(direction);
  const DeviceSpec* spec = name ? state->find(direction, *name) : nullptr;
  if (spec == nullptr) return std::unique_ptr<AudioDevice>();
  return std::unique_ptr<AudioDevice>(std::make_unique<MemoryDevice>(state, *spec));
}

}  // namespace

Result<AudioDeviceList, AudioDeviceError> MemoryAudioHost::input_devices() { return list(state_, Direction::Input); }
Result<AudioDeviceList, AudioDeviceError> MemoryAudioHost::output_devices() { return list(state_, Direction::Output); }
Result<std::unique_ptr<AudioDevice>, AudioDeviceError> MemoryAudioHost::default_input_device() {
  return default_of(state_, Direction::Input);
}
Result<std::unique_ptr<AudioDevice>, AudioDeviceError> MemoryAudioHost::default_output_device() {
  return default_of(state_, Direction::Output);
}

}  // namespace parlune::platform::memory
