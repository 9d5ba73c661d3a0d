/*
 * Holds the configuration text embedded at build time and turns such a text into an AppConfig.
 * Strict parsing comes first, then required members are read with at() and optional ones through
 * small helpers that supply a fallback. The helpers report a wrong type by throwing, and
 * parse_app_config turns those exceptions into an error text.
 */
#include "lib/app_config.h"

#include "json/strict.h"

namespace parlune::lib {
namespace {

// The document the build filled in (version, updater key, update origin).
constexpr char kDocumentBytes[] = {
#include "lib/app_config.json.inc"
};
// The length comes from the array, so the view does not depend on a terminating zero.
constexpr std::string_view kDocument(kDocumentBytes, sizeof kDocumentBytes);

// The fallback serves only for an absent key. A key that is present with null or another wrong
// type makes get throw, which fails the whole parse instead of quietly using the fallback.
template <class T>
T value_or(const nlohmann::json& object, const char* key, T fallback) {
  auto it = object.find(key);
  return it == object.end() ? fallback : it->get<T>();
}

// Absence becomes nullopt, so a limit that was not given stays distinct from a limit of 0; an
// explicit null throws.
std::optional<double> optional_number(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end()) return std::nullopt;
  return it->get<double>();
}

// Only the label is required. The numeric and boolean fallbacks are the values a fresh WindowSpec
// already holds, so changing a default there changes it here too.
platform::WindowSpec window_spec(const nlohmann::json& entry) {
  platform::WindowSpec spec;
  spec.label = entry.at("label").get<std::string>();
  // Falls back to the label, which therefore has to be read first.
  spec.title = value_or<std::string>(entry, "title", spec.label);
  // The type is spelled out because the literal would otherwise deduce const char*, which get
  // cannot produce.
  spec.url = value_or<std::string>(entry, "url", "index.html");
  spec.width = value_or(entry, "width", spec.width);
  spec.height = value_or(entry, "height", spec.height);
  spec.min_width = optional_number(entry, "minWidth");
  spec.min_height = optional_number(entry, "minHeight");
  spec.max_width = optional_number(entry, "maxWidth");
  spec.max_height = optional_number(entry, "maxHeight");
  spec.decorations = value_or(entry, "decorations", spec.decorations);
  spec.transparent = value_or(entry, "transparent", spec.transparent);
  spec.shadow = value_or(entry, "shadow", spec.shadow);
  spec.always_on_top = value_or(entry, "alwaysOnTop", spec.always_on_top);
  spec.skip_taskbar = value_or(entry, "skipTaskbar", spec.skip_taskbar);
  spec.resizable = value_or(entry, "resizable", spec.resizable);
  spec.focus = value_or(entry, "focus", spec.focus);
  spec.visible = value_or(entry, "visible", spec.visible);
  spec.content_protected = value_or(entry, "contentProtected", spec.content_protected);
  spec.maximized = value_or(entry, "maximized", spec.maximized);
  spec.background_color = value_or<std::string>(entry, "backgroundColor", "");
  return spec;
}

}  // namespace

std::string_view application_configuration_document() { return kDocument; }

// Succeeds or fails as a whole: a missing member or one badly typed window discards everything
// read so far and returns the library's message.
Result<AppConfig, std::string> parse_app_config(std::string_view document) {
  auto parsed = json::parse_strict(document);
  if (!parsed) return unexpected(parsed.error().message);
  try {
    const auto& root = *parsed;
    AppConfig config;
    config.product_name = root.at("productName").get<std::string>();
    config.version = root.at("version").get<std::string>();
    config.identifier = root.at("identifier").get<std::string>();
    for (const auto& entry : root.at("app").at("windows")) config.windows.push_back(window_spec(entry));
    config.csp = root.at("app").at("security").at("csp").get<std::string>();
    return config;
  } catch (const nlohmann::json::exception& failure) {
    return unexpected(std::string(failure.what()));
  }
}

}  // namespace parlune::lib
