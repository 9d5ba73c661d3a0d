/*
 * Asks the platform for the devices of one direction and reads their names. A failed enumeration
 * ends the listing with an error, while an unreadable name drops just that device, so a position
 * among the names need not be its position in the device list.
 */
#include "audio/device_list.h"

namespace parlune::audio {

Result<platform::AudioDeviceList, CaptureError> enumerate_devices(platform::AudioHost& host, CaptureKind kind) {
  auto devices = kind == CaptureKind::Mic ? host.input_devices() : host.output_devices();
  if (!devices) {
    return unexpected(CaptureError{CaptureErrorKind::DeviceSelection, kBackendErrorPrefix + devices.error().message});
  }
  return std::move(*devices);
}

Result<std::vector<std::string>, CaptureError> list_device_names(platform::AudioHost& host, CaptureKind kind) {
  auto devices = enumerate_devices(host, kind);
  if (!devices) return unexpected(devices.error());
  std::vector<std::string> names;
  for (const auto& device : *devices) {
    if (auto name = device->name()) names.push_back(std::move(*name));
  }
  return names;
}

}  // namespace parlune::audio
