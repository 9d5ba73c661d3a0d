/*
 * Lists PulseAudio sinks and sources as audio devices and records from them, a sink through its
 * monitor. PulseAudioHost keeps one connection for reuse, queries it and wraps each result in a
 * PulseDevice, whose streams share that connection. PulseAudio runs its callbacks on the
 * connection's own loop thread; a calling thread takes Connection::Lock, starts an operation and
 * waits until a callback signals. Captured audio and later stream failures reach the caller's
 * callbacks on that loop thread, so slow work there holds up everything on the connection.
 */
#include "platform/linux/pulse_audio_host.h"

#include <pulse/pulseaudio.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace parlune::platform::pulse {
namespace {

// Every stream is recorded as 32-bit float; the server converts from the
// device's own format.
constexpr SampleFormat kCaptureFormat = SampleFormat::F32;
// Capture is delivered in small fragments so that audio reaches the reader
// promptly; the server's own default holds about two seconds back.
constexpr pa_usec_t kFragmentUsec = 20 * 1000;

// One server connection: a threaded main loop and its context. Devices and
// streams keep it alive while they exist.
class Connection {
 public:
  // Blocks until the server has accepted or refused the client.
  static Result<std::shared_ptr<Connection>, AudioDeviceError> open() {
    auto c = std::shared_ptr<Connection>(new Connection);
    if (c->loop_ == nullptr || c->context_ == nullptr) {
      return unexpected(AudioDeviceError{"cannot create PulseAudio client"});
    }
    // Set before the loop thread starts, so neither this nor the connect call needs the lock.
    pa_context_set_state_callback(c->context_, &Connection::on_state, c->loop_);
    // NOAUTOSPAWN makes a missing server an error instead of starting one.
    if (pa_context_connect(c->context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
        pa_threaded_mainloop_start(c->loop_) < 0) {
      return unexpected(AudioDeviceError{pa_strerror(pa_context_errno(c->context_))});
    }
    c->started_ = true;
    // Declared after `c`, so an early return releases the lock before ~Connection runs, which
    // takes the lock itself and then stops the loop.
    Lock lock(*c);
    for (;;) {
      // Read before waiting: the context may have become ready before the lock was taken, and a
      // signal sent then is not remembered.
      const pa_context_state_t state = pa_context_get_state(c->context_);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state)) return unexpected(c->last_error());
      pa_threaded_mainloop_wait(c->loop_);
    }
    return c;
  }

  // Must run neither on the loop thread nor with the lock held, because stopping the loop waits
  // for that thread to finish. The loop is freed last, since the context uses its API.
  ~Connection() {
    if (started_) {
      pa_threaded_mainloop_lock(loop_);
      pa_context_disconnect(context_);
      pa_threaded_mainloop_unlock(loop_);
      pa_threaded_mainloop_stop(loop_);
    }
    if (context_ != nullptr) pa_context_unref(context_);
    if (loop_ != nullptr) pa_threaded_mainloop_free(loop_);
  }

  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Holds the loop lock for a scope. PulseAudio calls the callbacks with this lock already held,
  // so they share state with waiting threads without taking it.
  class Lock {
   public:
    explicit Lock(Connection& c) : loop_(c.loop_) { pa_threaded_mainloop_lock(loop_); }
    ~Lock() { pa_threaded_mainloop_unlock(loop_); }
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    pa_threaded_mainloop* loop_;
  };

  // False once the server has gone away, which tells the host to open a new connection.
  bool ready() {
    Lock lock(*this);
    return pa_context_get_state(context_) == PA_CONTEXT_READY;
  }

  pa_context* context() const { return context_; }
  pa_threaded_mainloop* loop() const { return loop_; }
  // Wakes every waiting thread without waiting for an acknowledgement. A wake-up does not say what
  // has changed, so each waiter checks its own condition in a loop.
  void signal() { pa_threaded_mainloop_signal(loop_, 0); }
  AudioDeviceError last_error() const { return {pa_strerror(pa_context_errno(context_))}; }

  // Waits, with the loop locked, until the operation has finished or was cancelled.
  void wait(pa_operation* operation) {
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop_);
    // Drops the reference that the starting call returned; the caller must not use the operation
    // afterwards.
    pa_operation_unref(operation);
  }

 private:
  Connection()
      : loop_(pa_threaded_mainloop_new()),
        context_(loop_ ? pa_context_new(pa_threaded_mainloop_get_api(loop_), "Parlune") : nullptr) {}

  // Takes the loop itself as its data, which is all that is needed to wake open().
  static void on_state(pa_context*, void* loop) {
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
  }

  pa_threaded_mainloop* loop_;
  pa_context* context_;
  // Set once the loop thread runs; the destructor stops the loop only then.
  bool started_ = false;
};

struct DeviceInfo {
  bool is_sink = false;
  std::string name;  // the server's identifier
  std::optional<std::string> description;
  pa_sample_spec spec{};
  std::string record_source;  // what capture records: the monitor of a sink, or the source itself
};

// Filled on the loop thread while query() waits. It lives on that function's stack, so the
// operation must have ended before query() returns.
struct Listing {
  Connection* connection;
  std::vector<DeviceInfo> devices;
  bool failed = false;
};

std::optional<std::string> text_or_none(const char* text) {
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Called with eol 0 for each sink, then a last time without info: eol is positive at the end of
// the list and negative on failure. `info` may therefore be read only after the eol checks.
void on_sink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* listing = static_cast<Listing*>(data);
  if (eol < 0) listing->failed = true;
  if (eol != 0) {
    listing->connection->signal();
    return;
  }
  // A sink without a monitor keeps an empty record source.
  listing->devices.push_back({true, info->name, text_or_none(info->description), info->sample_spec,
                              info->monitor_source_name != nullptr ? info->monitor_source_name : ""});
}

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* listing = static_cast<Listing*>(data);
  if (eol < 0) listing->failed = true;
  if (eol != 0) {
    listing->connection->signal();
    return;
  }
  if (info->monitor_of_sink != PA_INVALID_INDEX) return;  // monitors are loopback, not inputs
  listing->devices.push_back({false, info->name, text_or_none(info->description), info->sample_spec, info->name});
}

struct ServerDefaults {
  Connection* connection;
  std::optional<std::string> sink{};
  std::optional<std::string> source{};
};

void on_server_info(pa_context*, const pa_server_info* info, void* data) {
  auto* defaults = static_cast<ServerDefaults*>(data);
  // Null info means the request failed, and both names stay unset.
  if (info != nullptr) {
    defaults->sink = text_or_none(info->default_sink_name);
    defaults->source = text_or_none(info->default_source_name);
  }
  defaults->connection->signal();
}

// Outcome of a stream operation; `success` stays false if the operation is cancelled before its
// callback runs.
struct Completion {
  Connection* connection;
  bool success = false;
};

void on_complete(pa_stream*, int success, void* data) {
  auto* completion = static_cast<Completion*>(data);
  completion->success = success != 0;
  completion->connection->signal();
}

// One recording stream. It shares ownership of the connection, so the loop outlives the stream
// even if the host has since replaced its connection.
class PulseStream final : public AudioStream {
 public:
  // Returns once the server has the stream ready, still paused. Failures up to that point come
  // back as the result and do not reach on_error.
  static Result<std::unique_ptr<AudioStream>, AudioDeviceError> build(std::shared_ptr<Connection> connection,
                                                                      const DeviceInfo& device,
                                                                      const StreamConfig& config,
                                                                      CaptureCallbacks callbacks) {
    auto s = std::unique_ptr<PulseStream>(new PulseStream(std::move(connection), std::move(callbacks)));
    Connection& c = *s->connection_;
    // Declared after `s`, so on failure the lock is released before the stream's destructor takes
    // it again.
    Connection::Lock lock(c);
    // The rate and channel count are the caller's; the server converts if the device runs
    // differently.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, config.sample_rate, static_cast<std::uint8_t>(config.channels)};
    if (!pa_sample_spec_valid(&spec)) return unexpected(AudioDeviceError{"invalid sample specification"});
    s->stream_ = pa_stream_new(c.context(), "Parlune capture", &spec, nullptr);
    if (s->stream_ == nullptr) return unexpected(c.last_error());
    pa_stream_set_state_callback(s->stream_, &PulseStream::on_state, s.get());
    pa_stream_set_read_callback(s->stream_, &PulseStream::on_read, s.get());

    pa_buffer_attr attr{};
    // The largest value asks the server for the longest buffer it supports.
    attr.maxlength = static_cast<std::uint32_t>(-1);
    // At 48000 Hz with two channels a frame is 8 bytes, so 20 ms is 960 frames or 7680 bytes.
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(kFragmentUsec, &spec));
    // A removed device ends the stream rather than moving it to another one,
    // so that capture never silently changes device.
    const auto flags =
        static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    // Corked from the start: no audio arrives before play().
    if (pa_stream_connect_record(s->stream_, device.record_source.c_str(), &attr, flags) < 0) {
      return unexpected(c.last_error());
    }
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(s->stream_);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state)) return unexpected(c.last_error());
      pa_threaded_mainloop_wait(c.loop());
    }
    // Set under the lock, so on_state sees it only after the build has succeeded.
    s->ready_ = true;
    return std::unique_ptr<AudioStream>(std::move(s));
  }

  // The callbacks come off first, under the lock, so that the loop thread cannot enter a dying
  // stream and the disconnect is not reported as an error. The lock ends with the body, before the
  // members are destroyed, because dropping the last connection reference stops the loop.
  ~PulseStream() override {
    Connection::Lock lock(*connection_);
    if (stream_ == nullptr) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }

  Result<void, AudioDeviceError> play() override { return cork(false); }
  Result<void, AudioDeviceError> pause() override { return cork(true); }

 private:
  PulseStream(std::shared_ptr<Connection> connection, CaptureCallbacks callbacks)
      : connection_(std::move(connection)), callbacks_(std::move(callbacks)) {}

  // Waits for the server to confirm. `completion` is on this stack, which is sound because wait()
  // returns only after the operation has finished or was cancelled.
  Result<void, AudioDeviceError> cork(bool paused) {
    Connection::Lock lock(*connection_);
    Completion completion{connection_.get()};
    pa_operation* op = pa_stream_cork(stream_, paused ? 1 : 0, &on_complete, &completion);
    if (op == nullptr) return unexpected(connection_->last_error());
    connection_->wait(op);
    if (!completion.success) return unexpected(connection_->last_error());
    return {};
  }

  static void on_state(pa_stream* stream, void* data) {
    auto* self = static_cast<PulseStream*>(data);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Before ready_ is set, build() sees the failure itself, so the callback is spared a second
    // report.
    if (self->ready_ && (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED)) {
      self->callbacks_.on_error(self->connection_->last_error());
    }
    // Wakes build(), which waits for the state to change.
    self->connection_->signal();
  }

  static void on_read(pa_stream* stream, std::size_t, void* data) {
    auto* self = static_cast<PulseStream*>(data);
    // Several fragments may be queued by the time this runs, so it reads until none is left.
    while (pa_stream_readable_size(stream) > 0) {
      const void* bytes = nullptr;
      std::size_t length = 0;
      // An empty peek has nothing to drop, so it returns without the pa_stream_drop call below.
      if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0) return;
      if (bytes != nullptr) {  // null with a length is a hole: nothing was recorded
        // The length is in bytes: 7680 bytes make 1920 samples, channels interleaved. The span
        // points into PulseAudio's buffer and is valid only during the call.
        self->callbacks_.on_data(std::span<const float>(static_cast<const float*>(bytes), length / sizeof(float)));
      }
      // Moves on to the next fragment; holes must be dropped too, or the loop would see the same
      // one again.
      pa_stream_drop(stream);
    }
  }

  std::shared_ptr<Connection> connection_;
  CaptureCallbacks callbacks_;
  pa_stream* stream_ = nullptr;
  bool ready_ = false;
};

// A device as it was when listed; later changes on the server do not show in it. It holds the
// connection, so it can outlive the host that made it.
class PulseDevice final : public AudioDevice {
 public:
  PulseDevice(std::shared_ptr<Connection> connection, DeviceInfo info)
      : connection_(std::move(connection)), info_(std::move(info)) {}

  Result<std::string, AudioDeviceError> name() const override {
    if (!info_.description) return unexpected(AudioDeviceError{"device has no description"});
    return *info_.description;
  }

  Result<StreamConfig, AudioDeviceError> default_input_config() const override {
    if (info_.is_sink) return unexpected(AudioDeviceError{"not an input device"});
    return config();
  }

  Result<StreamConfig, AudioDeviceError> default_output_config() const override {
    if (!info_.is_sink) return unexpected(AudioDeviceError{"not an output device"});
    return config();
  }

  Result<std::unique_ptr<AudioStream>, AudioDeviceError> build_capture_stream(const StreamConfig& config,
                                                                              CaptureCallbacks callbacks) override {
    return PulseStream::build(connection_, info_, config, std::move(callbacks));
  }

 private:
  // Rate and channels are the device's own, while the format is the one that capture delivers.
  StreamConfig config() const { return {info_.spec.rate, info_.spec.channels, kCaptureFormat}; }

  std::shared_ptr<Connection> connection_;
  DeviceInfo info_;
};

class PulseAudioHost final : public AudioHost {
 public:
  Result<AudioDeviceList, AudioDeviceError> input_devices() override { return list(false); }
  Result<AudioDeviceList, AudioDeviceError> output_devices() override { return list(true); }
  Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_input_device() override { return default_of(false); }
  Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_output_device() override { return default_of(true); }

 private:
  // Reuses the connection while it is ready and otherwise opens another. The mutex is held during
  // the opening, so simultaneous callers wait and share the result.
  Result<std::shared_ptr<Connection>, AudioDeviceError> connection() {
    std::lock_guard lock(mutex_);
    if (connection_ && connection_->ready()) return connection_;
    auto fresh = Connection::open();
    if (!fresh) return unexpected(fresh.error());
    // Devices and streams made earlier keep the old connection through their own references.
    connection_ = *fresh;
    return connection_;
  }

  // Lists all sinks or sources, or just the one named `only`. It takes the loop lock itself and
  // blocks until the server has answered.
  static Result<std::vector<DeviceInfo>, AudioDeviceError> query(Connection& c, bool sinks,
                                                                 const char* only = nullptr) {
    Connection::Lock lock(c);
    Listing listing{&c, {}};
    pa_operation* op = nullptr;
    if (sinks) {
      op = only ? pa_context_get_sink_info_by_name(c.context(), only, &on_sink, &listing)
                : pa_context_get_sink_info_list(c.context(), &on_sink, &listing);
    } else {
      op = only ? pa_context_get_source_info_by_name(c.context(), only, &on_source, &listing)
                : pa_context_get_source_info_list(c.context(), &on_source, &listing);
    }
    if (op == nullptr) return unexpected(c.last_error());
    c.wait(op);
    // A lookup by name that finds nothing is not a failure of the server.
    if (listing.failed && (only == nullptr || pa_context_errno(c.context()) != PA_ERR_NOENTITY)) {
      return unexpected(c.last_error());
    }
    // An unknown name ends here with an empty list.
    return std::move(listing.devices);
  }

  Result<AudioDeviceList, AudioDeviceError> list(bool sinks) {
    auto c = connection();
    if (!c) return unexpected(c.error());
    auto infos = query(**c, sinks);
    if (!infos) return unexpected(infos.error());
    AudioDeviceList devices;
    for (auto& info : *infos) devices.push_back(std::make_unique<PulseDevice>(*c, std::move(info)));
    return devices;
  }

  // A success may hold a null device, meaning there is no usable default, so callers must check
  // the pointer as well as the result.
  Result<std::unique_ptr<AudioDevice>, AudioDeviceError> default_of(bool sinks) {
    auto c = connection();
    if (!c) return unexpected(c.error());
    ServerDefaults defaults{c->get()};
    {
      // The inner scope releases the lock before query() takes it again.
      Connection::Lock lock(**c);
      pa_operation* op = pa_context_get_server_info((*c)->context(), &on_server_info, &defaults);
      if (op == nullptr) return unexpected((*c)->last_error());
      (*c)->wait(op);
    }
    const auto& name = sinks ? defaults.sink : defaults.source;
    if (!name) return std::unique_ptr<AudioDevice>();
    // A monitor as the default source is no microphone: the query leaves it out.
    auto infos = query(**c, sinks, name->c_str());
    if (!infos) return unexpected(infos.error());
    // Also reached when the named default has disappeared between the two requests.
    if (infos->empty()) return std::unique_ptr<AudioDevice>();
    return std::unique_ptr<AudioDevice>(std::make_unique<PulseDevice>(*c, std::move(infos->front())));
  }

  std::mutex mutex_;
  // The connection used last, guarded by mutex_; empty until the first request succeeds in
  // connecting.
  std::shared_ptr<Connection> connection_;
};

}  // namespace

// Does not contact the server: connecting waits until devices are first asked for.
std::shared_ptr<AudioHost> make_pulse_audio_host() { return std::make_shared<PulseAudioHost>(); }

}  // namespace parlune::platform::pulse
