/*
 * Picks a fixed sentence for a failed save. The error's own words go to the log, its save_fault
 * class selects the field, and the registered InterfaceLanguage selects the table.
 */
#include "lib/storage_texts.h"

#include <spdlog/spdlog.h>

#include "lib/interface_language.h"

namespace parlune::lib {
namespace {

// Both tables below fill these fields by position, so a changed order here must be repeated in
// each of them.
struct StorageTexts {
  const char* disk_full;
  const char* read_only;
  const char* damaged;
  const char* other;
};

constexpr StorageTexts kIndonesian{
    "Tidak tersimpan: disk tempat data Anda penuh. Kosongkan sebagian ruang; sesi tetap berjalan.",
    "Tidak tersimpan: penyimpanan nonaktif. Pemberitahuan di halaman pengaturan menjelaskan alasannya.",
    "Tidak tersimpan: berkas database rusak. Mulai ulang Parlune untuk memeriksanya dan menyimpan salinannya.",
    "Tidak tersimpan: database lokal tidak dapat digunakan.",
};
constexpr StorageTexts kEnglish{
    "Not saved: the disk that holds your data is full. Free some space; the session goes on.",
    "Not saved: saving is off. The notice on the settings page says why.",
    "Not saved: the database file is damaged. Restart Parlune to check it and keep a copy.",
    "Not saved: the local database could not be used.",
};

}  // namespace

std::string storage_alert_text(AppHandle& app, const db::DbError& error) {
  spdlog::warn("not saved: {}", db::display(error));
  const auto language = app.states().find<InterfaceLanguage>();
  // English needs a registered InterfaceLanguage that currently says English; when none is
  // registered, the text is Indonesian.
  const auto& texts = language && language->current() == Language::English ? kEnglish : kIndonesian;
  switch (db::save_fault(error)) {
    case db::SaveFault::diskFull: return texts.disk_full;
    case db::SaveFault::readOnly: return texts.read_only;
    case db::SaveFault::damaged: return texts.damaged;
    // Leaves the switch for the general text below, which also serves a value that matches no
    // case.
    case db::SaveFault::other: break;
  }
  return texts.other;
}

}  // namespace parlune::lib
