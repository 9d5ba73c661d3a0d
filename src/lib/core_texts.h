// The core's own user-visible texts, one table per interface language: the tray
// menu, the key and e-mail code dialogs, the file dialogs, the desktop
// notifications and the practice window's title. Stored and exported documents keep their fixed wording.
#pragma once

#include <string>

#include "lib/app_handle.h"
#include "lib/interface_language.h"

namespace parlune::lib {

struct CoreTexts {
  // The tray icon and its menu.
  std::string tray_tooltip;
  std::string tray_open_main_window;
  std::string tray_toggle_overlay;
  std::string tray_reset_overlay;
  std::string tray_toggle_ghost;
  std::string tray_quit;
  // The buttons of the program's own dialogs; "_" marks the access key.
  std::string dialog_cancel;
  std::string dialog_ok;
  std::string dialog_open;
  std::string dialog_save;
  // The key dialog: caption lead + provider; message lead + provider + tail.
  std::string key_caption_lead;
  std::string key_message_lead;
  std::string key_message_tail;
  // The e-mail code dialog: caption; message lead + address + tail.
  std::string email_code_caption;
  std::string email_code_lead;
  std::string email_code_tail;
  // File dialogs.
  std::string cv_dialog_title;
  std::string cv_filter_name;
  std::string export_dialog_title;
  std::string calendar_dialog_title;
  std::string calendar_filter_name;
  // The interview reminder: title; body is the plan's title + suffix.
  std::string reminder_title;
  std::string reminder_body_suffix;
  // A start that cannot open its database.
  std::string start_failed_title;
  // The practice window's title bar.
  std::string practice_window_title;
};

const CoreTexts& core_texts(Language language);

// In the language the pages show now (the registered InterfaceLanguage), or
// Indonesian when none is registered.
const CoreTexts& core_texts(AppHandle& app);

}  // namespace parlune::lib
