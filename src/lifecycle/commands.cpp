#include "lifecycle/commands.h"

#include "audio/device_commands.h"
#include "lifecycle/close_guard_commands.h"
#include "lifecycle/installation.h"
#include "local_stt/commands.h"

namespace parlune::lifecycle {

void register_application_commands(lib::CommandRegistry& commands) {
  register_installation_commands(commands);
  register_close_guard_commands(commands);
  audio::register_audio_device_commands(commands);
  local_stt::register_local_model_commands(commands);
}

}  // namespace parlune::lifecycle
