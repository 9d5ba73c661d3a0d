// The in-process live session the session benchmarks drive: a temporary
// database and data folder, an OpenAI key pointed at a loopback fake, and a
// "Speakers" output device that the benchmark feeds block by block.
#pragma once

#include <cstdint>
#include <memory>

#include "assistant/assistant_config_record.h"
#include "db/settings.h"
#include "ipc/session_control.h"
#include "lib/command_registry.h"
#include "lifecycle/commands.h"
#include "platform/memory/audio_devices.h"
#include "platform/memory/memory_credential_store.h"
#include "preferences/app_preferences_record.h"
#include "records/codec.h"
#include "secrets/api_keys.h"
#include "secrets/provider_credentials.h"
#include "support/fake_ai_server.h"
#include "support/temp_database.h"
#include "support/temp_dir.h"
#include "support/test_app.h"

namespace parlune::bench {

// Assembles an application whose audio devices and credentials live in memory, with a real
// temporary database behind it. The constructor prepares the key and the device, hands the shared
// states to the app, registers the commands and then stores the settings. The app's states and the
// rig share the session state and the audio host, so what a benchmark does through the rig's
// pointers reaches the same objects.
struct LiveSessionRig {
  LiveSessionRig(const test::FakeAiServer& ai, std::uint32_t rate, std::uint16_t channels) {
    auto store = std::make_shared<platform::MemoryCredentialStore>();
    (void)store->write(secrets::kServiceName, secrets::credential_user_name(secrets::ProviderId::openAi), "sk-bench");
    platform::memory::DeviceSpec speakers;
    speakers.name = "Speakers";
    speakers.direction = platform::memory::Direction::Output;
    speakers.config = {rate, channels, platform::SampleFormat::F32};
    host->add_device(std::move(speakers));
    app->states().add(std::make_shared<db::DbRepo>(db.repo()));
    app->states().add(sessions);
    // Both provider origins lead to the fake server, though only OpenAI has a key in the store.
    app->states().add(std::make_shared<secrets::ProviderCredentials>(
        store, secrets::ProviderOrigins{ai.openai_origin(), ai.groq_origin()}));
    // The cast registers the host under its interface type, while the rig keeps the concrete
    // pointer for feeding the device.
    app->states().add(std::static_pointer_cast<platform::AudioHost>(host));
    app->set_app_data_folder(folder.path() / "data");
    lifecycle::register_application_commands(commands);
    preferences::AppPreferences preferences;
    preferences.consentAccepted = true;
    (void)db::set_setting(db.repo(), "assistant_config", records::to_json_text(assistant::AssistantConfig{}));
    (void)db::set_setting(db.repo(), "app_preferences", records::to_json_text(preferences));
  }

  // Members are destroyed in reverse order, so the folder, declared first, outlives the others
  // here.
  test::TempDir folder;
  test::TempDatabase db;
  std::shared_ptr<testing::TestApp> app = std::make_shared<testing::TestApp>();
  // Built from app, so it must stay declared after it.
  std::shared_ptr<app_session::AppSessionState> sessions = std::make_shared<app_session::AppSessionState>(app);
  std::shared_ptr<platform::memory::MemoryAudioHost> host = std::make_shared<platform::memory::MemoryAudioHost>();
  lib::CommandRegistry commands;
};

}  // namespace parlune::bench
