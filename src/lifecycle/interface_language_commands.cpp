/*
 * Turns a locale into the core's language and applies it to the tray. Both lookups come before the
 * first change, so a failed call leaves the stored language and the menu as they were.
 */
#include "lifecycle/interface_language_commands.h"

#include "lib/core_texts.h"
#include "lib/error_conversions.h"
#include "lib/interface_language.h"
#include "lifecycle/tray_menu.h"

namespace parlune::lifecycle {

Result<void, lib::AppError> set_interface_locale(const std::string& locale, lib::AppHandle& app) {
  const auto language = lib::language_of_locale(locale);
  if (!language) return unexpected(lib::plain_error(lib::ErrorKind::Validation, "error.unknown_interface_locale"));
  auto current = app.states().find<lib::InterfaceLanguage>();
  if (!current) return unexpected(lib::internal_error());
  // Naming the language already in force succeeds without touching the tray.
  if (current->current() == *language) return {};
  current->set(*language);
  app.desktop().tray.relabel(tray_items(lib::core_texts(*language)));
  return {};
}

void register_interface_language_commands(lib::CommandRegistry& commands) {
  commands.add("set_interface_locale", set_interface_locale, lib::arg<std::string>("locale"), lib::app_handle);
}

}  // namespace parlune::lifecycle
