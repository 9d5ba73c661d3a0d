// quedra: checks offline that a release's setup program has the expected
// name and size, that its minisign signature verifies with the updater's key,
// and that the signature names this application's version.
#pragma once

#include <ostream>
#include <string_view>

namespace parlune::tools {

// The exit code; the embedded application configuration.
int run_quedra(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
// The same with another configuration document.
int run_quedra(std::string_view config_document, int argc, const char* const* argv, std::ostream& out,
               std::ostream& err);

}  // namespace parlune::tools
