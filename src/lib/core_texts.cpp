/*
 * Builds one table of interface texts for Indonesian and one for English, and picks between them.
 * Each table is made once and lives until the program ends, so callers may keep the reference they
 * get. A kept reference stays with its language, however; code that should follow a language
 * change has to call core_texts() again.
 */
#include "lib/core_texts.h"

#include "lib/platform_words.h"

namespace parlune::lib {
namespace {

// Fields must appear in the order CoreTexts declares them, as designated initializers require. One
// left out would compile and show as an empty text, so a new field needs a line in both builders.
// Leads end in a space and tails begin with a full stop because the caller puts the provider or
// address directly between them.
CoreTexts indonesian() {
  constexpr auto kLanguage = Language::Indonesian;
  return {
      .tray_tooltip = "Parlune Desktop Copilot",
      .tray_open_main_window = "Buka aplikasi utama",
      .tray_toggle_overlay = "Tampilkan / sembunyikan overlay",
      .tray_reset_overlay = "Reset posisi & ukuran overlay",
      .tray_toggle_ghost = "Aktif / nonaktif klik tembus",
      .tray_quit = "Keluar Parlune",
      .dialog_cancel = "_Batal",
      .dialog_ok = "_OK",
      .dialog_open = "_Buka",
      .dialog_save = "_Simpan",
      .key_caption_lead = "Hubungkan ",
      .key_message_lead = "Tempel API key ",
      .key_message_tail = ". " + platform_word("keyPromptStore", kLanguage),
      .email_code_caption = "Parlune \u2014 Verifikasi email",
      .email_code_lead = "Kode untuk ",
      .email_code_tail = ". " + platform_word("emailCodeField", kLanguage),
      .cv_dialog_title = "Pilih CV atau resume",
      .cv_filter_name = "CV / Resume",
      .export_dialog_title = "Ekspor sesi",
      .calendar_dialog_title = "Ekspor ke kalender",
      .calendar_filter_name = "Kalender",
      .reminder_title = "Parlune \u00b7 Pengingat interview",
      .reminder_body_suffix = " \u00b7 periksa kesiapan interview",
      .start_failed_title = "Parlune gagal dimulai",
      .practice_window_title = "Parlune | Latihan wawancara",
  };
}

CoreTexts english() {
  constexpr auto kLanguage = Language::English;
  return {
      .tray_tooltip = "Parlune Desktop Copilot",
      .tray_open_main_window = "Open main app",
      .tray_toggle_overlay = "Show / hide overlay",
      .tray_reset_overlay = "Reset overlay size & position",
      .tray_toggle_ghost = "Toggle click-through",
      .tray_quit = "Quit Parlune",
      .dialog_cancel = "_Cancel",
      .dialog_ok = "_OK",
      .dialog_open = "_Open",
      .dialog_save = "_Save",
      .key_caption_lead = "Connect ",
      .key_message_lead = "Paste your API key for ",
      .key_message_tail = ". " + platform_word("keyPromptStore", kLanguage),
      .email_code_caption = "Parlune \u2014 E-mail verification",
      .email_code_lead = "Code for ",
      .email_code_tail = ". " + platform_word("emailCodeField", kLanguage),
      .cv_dialog_title = "Choose a CV or resume",
      .cv_filter_name = "CV / Resume",
      .export_dialog_title = "Export session",
      .calendar_dialog_title = "Export to calendar",
      .calendar_filter_name = "Calendar",
      .reminder_title = "Parlune \u00b7 Interview reminder",
      .reminder_body_suffix = " \u00b7 check your interview readiness",
      .start_failed_title = "Parlune startup failed",
      .practice_window_title = "Parlune | Interview practice",
  };
}

}  // namespace

// Both tables are built on the first call, whichever language is asked for, and C++ makes that
// initialization thread-safe. Any value other than English gets Indonesian.
const CoreTexts& core_texts(Language language) {
  static const CoreTexts kIndonesian = indonesian();
  static const CoreTexts kEnglish = english();
  return language == Language::English ? kEnglish : kIndonesian;
}

// Looks the language up at every call, so the next text fetched after a switch is already in the
// new one.
const CoreTexts& core_texts(AppHandle& app) {
  const auto language = app.states().find<InterfaceLanguage>();
  return core_texts(language ? language->current() : Language::Indonesian);
}

}  // namespace parlune::lib
