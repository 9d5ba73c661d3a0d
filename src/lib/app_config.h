// The application configuration document, fixed at build time: identity, the
// two windows the set-up creates, the content-security policy and the
// updater's settings. The same text is embedded whole where it is needed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/window_host.h"

namespace parlune::lib {

// The document, byte for byte.
std::string_view application_configuration_document();

struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<platform::WindowSpec> windows;  // in the document's order
  std::string csp;
};

// Reads the parts the program uses at run time.
Result<AppConfig, std::string> parse_app_config(std::string_view document);

}  // namespace parlune::lib
