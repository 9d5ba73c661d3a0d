/*
 * Answers the audio commands by handing the slow device work to a blocking worker and turning its
 * failures into application errors. Listing and probing both get two nested results: the outer one
 * fails when the worker gave no answer, the inner one carries the capture error. The probe also
 * holds a process-wide slot while it runs. The other three commands refuse with a fixed text, and
 * registration binds the handlers to their names and arguments.
 */
#include "audio/device_commands.h"

#include <exception>
#include <nlohmann/json.hpp>

#include "audio/audio_texts.h"
#include "audio/capture_error.h"
#include "audio/device_list.h"
#include "lib/error_conversions.h"
#include "records/codec.h"
#include "rt/task_pool.h"

namespace parlune::audio {
namespace {

constexpr std::string_view kAudioDeviceId = "error.audio_device";

// Two spellings per direction; the match is exact, so "Output" or an empty string gives nullopt,
// which the caller reports as a validation error.
std::optional<CaptureKind> kind_named(const std::string& kind) {
  if (kind == "output" || kind == "loopback") return CaptureKind::Loopback;
  if (kind == "input" || kind == "mic") return CaptureKind::Mic;
  return std::nullopt;
}

const CaptureError kNoHost{CaptureErrorKind::NoHost, {}};

// Goes through the record's JSON text; ordered_json then keeps the fields in the order of that
// text, where plain json would sort them by name.
nlohmann::ordered_json probe_payload(const AudioProbeResult& result) {
  return nlohmann::ordered_json::parse(records::to_json_text(result));
}

}  // namespace

Result<std::vector<std::string>, lib::AppError> list_audio_devices(const std::string& kind, lib::AppHandle& app) {
  const auto direction = kind_named(kind);
  if (!direction) return unexpected(lib::plain_error(lib::ErrorKind::Validation, kAudioDeviceId));
  auto host = app.states().find<platform::AudioHost>();

  auto listed = rt::try_run_blocking([&]() -> Result<std::vector<std::string>, CaptureError> {
    // Checked inside the worker's function so that an absent host leaves by the same path as a
    // failed enumeration, as an AudioDeviceError with the capture text.
    if (!host) return unexpected(kNoHost);
    return list_device_names(*host, *direction);
  });
  if (!listed) return unexpected(lib::internal_error());
  auto& names = *listed;
  if (!names) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::AudioDeviceError, kAudioDeviceId, capture_error_text(names.error())));
  }
  return std::move(*names);
}

Result<AudioProbeResult, lib::AppError> test_audio_capture(const std::optional<std::string>& device,
                                                           lib::AppHandle& app) {
  // Taken before the worker is asked for, so a second call is refused at once instead of waiting
  // for the running probe.
  auto slot = ProbeSlot::try_acquire();
  if (!slot) {
    return unexpected(lib::detailed_error(lib::ErrorKind::AudioProbeBusy, kAudioDeviceId, texts::kProbeBusy));
  }
  auto host = app.states().find<platform::AudioHost>();

  auto probed = rt::try_run_blocking([&, held = std::move(slot)]() mutable -> Result<AudioProbeResult, CaptureError> {
    // The slot is the worker's: free again exactly when the worker ends.
    const auto release_on_return = std::move(held);
    if (!host) return unexpected(kNoHost);
    return run_audio_probe(host, device, [&](const AudioProbeResult& report) {
      (void)app.emit("audio-probe", probe_payload(report));  // a lost event is not the probe's failure
    });
  });
  if (!probed) return unexpected(lib::plain_error(lib::ErrorKind::AudioProbe, kAudioDeviceId));
  auto& result = *probed;
  if (!result) {
    return unexpected(
        lib::detailed_error(lib::ErrorKind::AudioProbe, kAudioDeviceId, capture_error_text(result.error())));
  }
  return std::move(*result);
}

Result<void, lib::AppError> set_audio_device(const std::string&, const std::optional<std::string>&) {
  return unexpected(lib::detailed_error(lib::ErrorKind::Unsupported, kAudioDeviceId, texts::kSaveSourcesInSettings));
}

Result<void, lib::AppError> autodetect_loopback() {
  return unexpected(lib::detailed_error(lib::ErrorKind::Unsupported, kAudioDeviceId, texts::kVerifyCaptureInSession));
}

Result<void, lib::AppError> calibrate_echo_gate() {
  return unexpected(lib::detailed_error(lib::ErrorKind::Unsupported, kAudioDeviceId, texts::kEchoCalibrationMissing));
}

// The argument descriptors follow the order of each handler's parameters; "deviceName" and
// "device" are optional to match their std::optional parameters.
void register_audio_device_commands(lib::CommandRegistry& commands) {
  commands.add("list_audio_devices", list_audio_devices, lib::arg<std::string>("kind"), lib::app_handle);
  commands.add("set_audio_device", set_audio_device, lib::arg<std::string>("kind"),
               lib::optional_arg<std::string>("deviceName"));
  commands.add("test_audio_capture", test_audio_capture, lib::optional_arg<std::string>("device"), lib::app_handle);
  commands.add("autodetect_loopback", autodetect_loopback);
  commands.add("calibrate_echo_gate", calibrate_echo_gate);
}

}  // namespace parlune::audio
