#include "lifecycle/setup.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include <spdlog/spdlog.h>

#include "account/account_state.h"
#include "ai/groq_clients.h"
#include "app_session/app_session_state.h"
#include "assistant/assistant_config_record.h"
#include "base/logging.h"
#include "db/data_opening.h"
#include "db/data_status.h"
#include "db/repo.h"
#include "db/settings.h"
#include "guide/guide_state.h"
#include "history_ai/history_work.h"
#include "ipc/window_commands.h"
#include "job_analysis/analysis_work.h"
#include "lib/app_icon.h"
#include "lib/background_work.h"
#include "lib/core_texts.h"
#include "lib/interface_language.h"
#include "lib/window_labels.h"
#include "lifecycle/close_guard.h"
#include "lifecycle/installation.h"
#include "lifecycle/lifecycle_texts.h"
#include "lifecycle/main_window.h"
#include "lifecycle/shutdown.h"
#include "lifecycle/start_settings.h"
#include "lifecycle/tray_menu.h"
#include "local_stt/model_downloads.h"
#include "os/hotkey_bindings.h"
#include "os/hotkeys.h"
#include "os/version.h"
#include "os/window.h"
#include "practice/practice_work.h"
#include "profile/cv_file_grant.h"
#include "profile/import_cv/cv_imports.h"
#include "records/codec.h"
#include "reminders/reminder_scheduler.h"
#include "research/research_state.h"
#include "secrets/provider_credentials.h"
#include "teleprompter_voice/voice_follow_work.h"
#include "updates/update_check.h"
#include "updates/update_install.h"
#include "updates/update_state.h"

namespace parlune::lifecycle {
namespace {

using Step = Result<void, std::string>;

// A stored value that cannot be read (a BLOB, a failed query) counts as absent,
// as an undecodable one does: the start goes on with the default.
std::optional<std::string> read_setting(const db::DbRepo& repo, std::string_view key) {
  auto value = db::get_setting(repo, std::string(key));
  if (value) return std::move(*value);
  spdlog::warn("setting {} unreadable, using the default: {}", key, display(value.error()));
  return std::nullopt;
}

struct AppData {
  std::shared_ptr<db::DbRepo> repo;
  std::shared_ptr<db::DataStatus> status;
};

// The data opens for reading when it cannot be saved; the start fails only
// when there is no data folder or not even reading is possible.
Result<AppData, std::string> open_app_database(lib::AppHandle& app) {
  auto folder = app.app_data_folder();
  if (!folder) return unexpected(folder.error());
  auto opened = db::open_data_folder(*folder);
  if (!opened) return unexpected(db::display(opened.error()));
  return AppData{std::make_shared<db::DbRepo>(std::move(opened->repo)),
                 std::make_shared<db::DataStatus>(*folder, std::move(opened->state))};
}

// The Windows version that passed the gate; none on another system.
Result<std::optional<platform::OsVersion>, std::string> version_gate(lib::AppHandle& app) {
  if (const auto system = app.desktop().os_version.other_system()) {
    spdlog::info("{} — no minimum system version applies here", *system);
    return std::nullopt;
  }
  const auto version = os::windows_version(app.desktop().os_version);
  const bool supported = version.build >= os::kMinimumBuild;
  spdlog::info("Windows {} build {} — supported: {}", version.major, version.build, supported);
  if (supported) return version;
  spdlog::warn("Unsupported Windows build {} < {}. Overlay will not be shown.", version.build, os::kMinimumBuild);
  app.desktop().dialogs.show_message(platform::MessageKind::Error, texts::kUnsupportedTitle, texts::kUnsupportedText);
  return unexpected(std::string("Windows build is below 19041"));
}

Step create_windows(lib::AppHandle& app, const lib::AppConfig& config) {
  const auto icon = lib::app_icon(128);
  for (const auto& spec : config.windows) {
    auto window = app.desktop().windows.create_window(spec);
    if (!window) return unexpected(window.error());
    if (auto set = (*window)->set_icon(icon); !set) return set;
  }
  return {};
}

Step overlay_input_style(lib::AppHandle& app) {
  auto overlay = app.desktop().windows.window(lib::kOverlayLabel);
  if (!overlay) return {};
  if (auto status = overlay->set_ignore_cursor_events(false); !status) return status;
  return os::set_overlay_no_activate(*overlay, false);
}

StoredStartValues read_start_values(const db::DbRepo& repo) {
  return StoredStartValues{
      .hotkey_bindings = read_setting(repo, os::kHotkeyBindingsKey),
      .assistant_config = read_setting(repo, assistant::kAssistantConfigKey),
      .window_stealth = read_setting(repo, os::kWindowStealthKey),
      .main_window_stealth = read_setting(repo, os::kMainWindowStealthKey),
      .window_bg_opacity = read_setting(repo, os::kWindowBgOpacityKey),
  };
}

Step global_shortcuts(lib::AppHandle& app, const AppData& data, app_session::AppSessionState& state,
                      os::LoadedBindings loaded) {
  if (loaded.write_back) {
    auto saved = db::set_setting(*data.repo, std::string(os::kHotkeyBindingsKey),
                                 records::to_json_text(os::binding_list(loaded.map)));
    // With saving off the migrated shortcuts apply for this run only.
    if (!saved && !data.status->state().savingOff) return unexpected(display(saved.error()));
  }
  (void)os::register_hotkey_bindings(app.desktop().shortcuts, loaded.map);
  *state.bindings.lock() = std::move(loaded.map);
  return {};
}

void show_settings_window(lib::AppHandle& app) {
  auto settings = app.desktop().windows.window(lib::kSettingsLabel);
  if (!settings) return;
  (void)settings->maximize();
  os::show_window_protected(app, *settings);
  (void)settings->focus();
}

// The real services; a test build's desktop program faces the loopback
// servers named in the environment.
std::shared_ptr<secrets::ProviderCredentials> program_provider_credentials(
    std::shared_ptr<platform::CredentialStore> store) {
#ifdef PARLUNE_TESTING
  if (auto origins = secrets::test_origins_from_environment()) {
    return std::make_shared<secrets::ProviderCredentials>(std::move(store), std::move(*origins));
  }
#endif
  return std::make_shared<secrets::ProviderCredentials>(std::move(store));
}

// The platform services the commands look up by type. Objects already registered
// (the test host's loopback-facing credentials) are kept.
void register_platform_services(lib::AppHandle& app) {
  auto& states = app.states();
  auto& desktop = app.desktop();
  states.add(program_provider_credentials(desktop.credentials));
  // Built from whichever credentials are registered.
  states.add(std::make_shared<ai::GroqClients>(states.find<secrets::ProviderCredentials>()));
  states.add(desktop.launcher);
  states.add(desktop.prompt);
  states.add(desktop.audio);
  states.add(desktop.update_installer);
  states.add(desktop.screen);
}

}  // namespace

Result<void, std::string> setup_app(lib::AppHandle& app, const lib::AppConfig& config) {
  base::install_logger();

  auto& states = app.states();
  // Read once: the first-run defaults follow it, and the core's texts do until
  // a page names the language it shows.
  const auto installed =
      lib::language_of_locale(read_installation_locale(app.executable_folder())).value_or(lib::Language::English);
  states.add(std::make_shared<lib::InstallerLanguage>(lib::InstallerLanguage{installed}));
  states.add(std::make_shared<lib::InterfaceLanguage>(installed));

  auto data = open_app_database(app);
  if (!data) {
    app.desktop().dialogs.show_message(platform::MessageKind::Error, lib::core_texts(app).start_failed_title,
                                       data.error());
    return unexpected(data.error());
  }
  const auto& repo = data->repo;

  // Setup programs an earlier run handed over are done with.
  if (auto folder = app.app_data_folder()) updates::remove_left_installers(*folder);

  // The shared state objects, in their order.
  states.add(repo);
  states.add(data->status);
  // The test host registers its own, facing the loopback service, first.
  states.add(std::make_shared<account::AccountState>(account::program_account_settings(app.desktop().credentials)));
  states.add(std::make_shared<CloseGuard>());
  states.add(std::make_shared<profile::CvFileGrant>());
  states.add(std::make_shared<profile::CvImports>(profile::program_pdf_text_child()));
  auto update_settings = updates::program_update_settings();
  update_settings.shut_down = [](lib::AppHandle& handle) { begin_shutdown(handle); };
  states.add(std::make_shared<updates::UpdateState>(std::move(update_settings)));
  states.add(std::make_shared<lib::BackgroundWork>());
  states.add(std::make_shared<research::ResearchState>());
  states.add(std::make_shared<history_ai::HistoryWork>());
  states.add(std::make_shared<job_analysis::AnalysisWork>());
  states.add(std::make_shared<practice::PracticeWork>());
  states.add(std::make_shared<teleprompter_voice::VoiceFollowWork>());
  states.add(std::make_shared<guide::GuideState>());
  states.add(std::make_shared<reminders::ReminderState>());
  states.add(std::make_shared<local_stt::LocalModelDownloads>());
  // The application handle is the first target of session events.
  auto session = std::make_shared<app_session::AppSessionState>(app.shared_from_this());

  auto stored = decode_start_settings(read_start_values(*repo));
  // A desktop without capture protection applies none and claims none; the
  // stored choice stays as it is for a desktop that has it.
  const bool protectable = app.desktop().windows.can_exclude_from_capture();
  os::overlay_stealth_flag().store(protectable && stored.overlay_stealth);
  os::main_window_stealth_flag().store(protectable && stored.main_window_stealth);

  {
    auto mode = session->window_mode.lock();
    *mode = os::WindowModeState{};
    mode->mode.stealth = os::overlay_stealth_flag().load();
    mode->mode.bgOpacity = stored.opacity;
  }
  states.add(session);
  register_platform_services(app);

  auto version = version_gate(app);
  if (!version) return unexpected(version.error());
  if (auto created = create_windows(app, config); !created) return created;
  if (*version) {
    spdlog::info("Windows build {} — overlay ready (hidden until positioned)", (*version)->build);
  } else {
    spdlog::info("Overlay ready (hidden until positioned)");
  }
  if (auto style = overlay_input_style(app); !style) return style;
  if (auto shortcuts = global_shortcuts(app, *data, *session, std::move(stored.bindings)); !shortcuts) return shortcuts;
  show_settings_window(app);
#ifdef PARLUNE_TESTING
  // Outside checks open the practice room as the settings page would.
  if (const char* plan = std::getenv("PARLUNE_TEST_SHOW_PRACTICE")) {
    const std::optional<std::string> plan_id = *plan == '\0' ? std::nullopt : std::optional<std::string>(plan);
    if (auto shown = ipc::show_practice(lib::kSettingsLabel, app, plan_id); !shown) {
      return unexpected(lib::app_error_text(shown.error()));
    }
  }
#endif
  if (auto tray = build_tray(app); !tray) return tray;
  reminders::start_reminder_scheduler(app.shared_from_this());
  updates::spawn_update_check(app);
  return {};
}

}  // namespace parlune::lifecycle
