// The settings page's commands for the local models.
#pragma once

#include "lib/command_registry.h"

namespace parlune::local_stt {

// local_models_status, download_local_model, cancel_local_model_download and
// delete_local_model. They use the shared LocalModelDownloads, and deletion
// the live-session state.
void register_local_model_commands(lib::CommandRegistry& commands);

}  // namespace parlune::local_stt
