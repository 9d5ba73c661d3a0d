// The pages' command client against the registered handlers: every command the
// core offers, under the same name, with the same keys, typed to answer null
// exactly where its handler answers null, and, where the core answers a record,
// naming that record.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lib/command_registry.h"
#include "lifecycle/commands.h"
#include "preferences/app_preferences_record.h"

namespace parlune::lib {
namespace {

// One call as the page client writes it: the type argument of invoke, and the keys of the object
// it sends.
struct PageCommand {
  std::string answer_type;
  std::map<std::string, bool> keys;  // key → the page may leave it out
};

// Strips spaces, tabs and line breaks at both ends; those inside the text stay.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Blank text has no first character to keep, and substr at npos would throw.
  if (first == std::string::npos) return "";
  // For "  ab " first is 2 and the last kept character is at 3, so the length is 3 - 2 + 1 = 2.
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Splits at commas outside brackets, as in a parameter list.
std::vector<std::string> top_level_parts(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  // Counts open brackets of the four kinds together. In `a: Map<string, number>, b` the first
  // comma is at depth 1 and stays in its part, the second is at depth 0 and splits.
  int depth = 0;
  for (const char c : text) {
    if (c == '(' || c == '<' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '>' || c == '}' || c == ']') --depth;
    if (c == separator && depth == 0) {
      parts.push_back(trimmed(part));
      part.clear();
    } else {
      part += c;
    }
  }
  // The last part has no separator after it. A blank rest is dropped, so `a; b;` gives two parts
  // and empty text gives none.
  if (!trimmed(part).empty()) parts.push_back(trimmed(part));
  return parts;
}

// `name?: Type`, `name: Type | null`, `name = default`: the name, and whether it may be missing or null.
std::pair<std::string, bool> declared_name(const std::string& declaration) {
  // Group 1 is the name, group 2 the question mark, group 3 the type up to an equals sign. Static,
  // so the pattern is compiled once.
  static const std::regex shape(R"(^\s*(\w+)\s*(\?)?\s*(?::\s*([^=]*))?(?:=.*)?$)");
  std::smatch m;
  // Text of another shape becomes a name as it stands, so it later shows up in a fault as an
  // unknown key.
  if (!std::regex_match(declaration, m, shape)) return {trimmed(declaration), false};
  const std::string type = m[3].str();
  // `name?: string` is missing by its mark, `id: string | null` by its type. A default value alone
  // leaves this false, because the parameter then still has a value to send.
  const bool may_be_missing =
      m[2].matched || type.find("null") != std::string::npos || type.find("undefined") != std::string::npos;
  return {m[1].str(), may_be_missing};
}

// Maps each interface name to its members and whether each may be left out. page_commands uses
// this to expand a spread parameter into keys.
std::map<std::string, std::map<std::string, bool>> interfaces_of(const std::string& source) {
  // The body ends at the first closing brace, so this reads flat interfaces.
  static const std::regex interface(R"(interface\s+(\w+)\s*\{([^}]*)\})");
  std::map<std::string, std::map<std::string, bool>> found;
  for (std::sregex_iterator it(source.begin(), source.end(), interface), end; it != end; ++it) {
    // An interface gets its entry with its first member, so one with an empty body is not in the
    // result.
    for (const auto& member : top_level_parts((*it)[2].str(), ';')) found[(*it)[1].str()].insert(declared_name(member));
  }
  return found;
}

// The commands of `commands.ts`: `export const f = (params) => invoke<Answer>("name", { keys })`.
std::map<std::string, PageCommand> page_commands(const std::string& source, std::vector<std::string>& faults) {
  // Groups: 1 the parameters, 2 the answer type, 3 the command name, 4 the keys, which stay empty
  // when no object is passed. The \s* after the arrow accepts a call on the next line. The literal
  // needs the delimiter `re` because the pattern contains a parenthesis followed by a quote, which
  // would end a plain raw string.
  static const std::regex call(
      R"re(export const \w+ = \(([^)]*)\) =>\s*(?:frameworkInvoke|invoke)<([^>]+)>\("(\w+)"(?:,\s*\{([^}]*)\})?\))re");
  const auto interfaces = interfaces_of(source);
  std::map<std::string, PageCommand> commands;
  for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) {
    const auto& m = *it;
    std::map<std::string, std::pair<std::string, bool>> params;  // name → (type, may be missing)
    // The type is kept beside the flag because a spread needs it to find the interface.
    for (const auto& param : top_level_parts(m[1].str(), ',')) {
      const auto colon = param.find(':');
      const std::string type = colon == std::string::npos ? "" : trimmed(param.substr(colon + 1));
      const auto [name, missing] = declared_name(param);
      params[name] = {type, missing};
    }
    PageCommand command{trimmed(m[2].str()), {}};
    for (const auto& entry : top_level_parts(m[4].str(), ',')) {
      // `...mode` is followed in two steps: the parameter mode has the type Patch, and the members
      // of interface Patch are the keys sent.
      if (entry.starts_with("...")) {
        const auto spread = params.find(entry.substr(3));
        // An unknown parameter and an unknown interface both end as interfaces.end(), so one check
        // covers them.
        const auto members = spread == params.end() ? interfaces.end() : interfaces.find(spread->second.first);
        if (members == interfaces.end()) {
          // Unresolved keys are reported rather than ignored; the command itself is still recorded
          // and compared.
          faults.push_back(m[3].str() + ": cannot tell the keys of `" + entry + "`");
        } else {
          command.keys.insert(members->second.begin(), members->second.end());
        }
        continue;
      }
      const std::string key = trimmed(entry.substr(0, entry.find(':')));
      const auto param = params.find(key);
      // Only the shorthand `{ name }` passes on the parameter's flag. With `{ name: value }` the
      // key counts as sent, whatever the value is.
      command.keys[key] = param != params.end() && entry.find(':') == std::string::npos && param->second.second;
    }
    // emplace keeps the first entry for a name, so a second call to the same command is reported
    // and not compared.
    if (!commands.emplace(m[3].str(), std::move(command)).second) faults.push_back(m[3].str() + ": written twice");
  }
  return commands;
}

// A set iterates in sorted order, so the text does not depend on how the keys were written:
// {"stealth", "hidden"} gives [hidden stealth].
std::string key_names(const std::set<std::string>& keys) {
  std::string text;
  for (const auto& key : keys) text += (text.empty() ? "" : " ") + key;
  return "[" + text + "]";
}

// Parses the client, then checks each registered command against it and crosses it off; what is
// left over is unknown to the core. Parsing faults come first, then those in the order of
// shapes(), then the leftovers by name. An empty result means both sides agree.
std::vector<std::string> contract_faults(const CommandRegistry& registry, const std::string& source) {
  std::vector<std::string> faults;
  auto page = page_commands(source, faults);
  for (const auto& shape : registry.shapes()) {
    const std::string name(shape.name);
    const auto found = page.find(name);
    if (found == page.end()) {
      faults.push_back(name + ": not written in the page client");
      continue;
    }
    // A copy, because the erase below destroys the entry that found points to.
    const PageCommand command = found->second;
    page.erase(found);
    std::set<std::string> core_keys;
    std::set<std::string> page_keys;
    for (const auto& key : shape.keys) core_keys.insert(std::string(key.key));
    for (const auto& [key, missing] : command.keys) page_keys.insert(key);
    if (core_keys != page_keys) {
      faults.push_back(name + ": the page sends " + key_names(page_keys) + ", the core reads " + key_names(core_keys));
    }
    // A required key that is not sent at all was already reported by the set comparison, so this
    // looks at sent keys that may be left out.
    for (const auto& key : shape.keys) {
      const auto sent = command.keys.find(std::string(key.key));
      if (key.kind == KeyKind::Required && sent != command.keys.end() && sent->second) {
        faults.push_back(name + ": the page may leave out `" + sent->first + "`, which the core requires");
      }
    }
    // Faults when exactly one side says null. The record name is compared only if both agree on
    // that, and only if the core names a record, so a wrong answer type gives one fault, not two.
    if ((shape.answer == AnswerKind::Null) != (command.answer_type == "null")) {
      faults.push_back(name + ": the core answers " + (shape.answer == AnswerKind::Null ? "null" : "a value") +
                       ", the page expects " + command.answer_type);
    } else if (!shape.record.empty() && command.answer_type != shape.record) {
      faults.push_back(name + ": the core answers " + shape.record + ", the page expects " + command.answer_type);
    }
  }
  for (const auto& [name, command] : page) faults.push_back(name + ": no such command in the core");
  return faults;
}

// A file that cannot be opened gives empty text, which the caller has to check for. Binary mode
// keeps the bytes unchanged.
std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

Result<void, AppError> nothing() { return {}; }
Result<std::string, AppError> some_text() { return std::string("x"); }

TEST(PageContract, ReportsEachKindOfDrift) {
  CommandRegistry registry;
  registry.add(
      "preset_save", [](const std::string&, const std::string&) { return some_text(); }, arg<std::string>("id"),
      arg<std::string>("name"));
  registry.add(
      "set_window_mode",
      [](std::optional<bool>, std::optional<bool>, std::optional<bool>, std::optional<double>) { return nothing(); },
      optional_arg<bool>("stealth"), optional_arg<bool>("clickThrough"), optional_arg<bool>("hidden"),
      optional_arg<double>("bgOpacity"));
  registry.add("app_exit", [] { return nothing(); });
  registry.add("preferences_get", [] { return Result<preferences::AppPreferences, AppError>(); });
  // A command missing from shapes() would change the expected faults below, so the test stops here
  // first.
  ASSERT_EQ(registry.shapes().size(), 4u);
  // Case name to client source and expected faults. The lists are compared in order, and that
  // order comes from shapes(), not from the add calls above. In the drifted case, appQuit in place
  // of appExit gives two faults: one command not written and one unknown.
  const std::map<std::string, std::pair<std::string, std::vector<std::string>>> cases = {
      {"in step",
       {R"(export interface Patch { stealth?: boolean; clickThrough?: boolean; hidden?: boolean; bgOpacity?: number }
export const presetSave = (id: string, name: string) => invoke<JsonRecord>("preset_save", { id, name });
export const setWindowMode = (mode: Patch) => invoke<null>("set_window_mode", { ...mode });
export const appExit = () =>
  invoke<null>("app_exit");
export const preferencesGet = () => invoke<AppPreferences>("preferences_get");)",
        {}}},
      {"untyped record",
       {R"(export interface Patch { stealth?: boolean; clickThrough?: boolean; hidden?: boolean; bgOpacity?: number }
export const presetSave = (id: string, name: string) => invoke<string>("preset_save", { id, name });
export const setWindowMode = (mode: Patch) => invoke<null>("set_window_mode", { ...mode });
export const appExit = () => invoke<null>("app_exit");
export const preferencesGet = () => invoke<JsonRecord>("preferences_get");)",
        {"preferences_get: the core answers AppPreferences, the page expects JsonRecord"}}},
      {"drifted",
       {R"(export interface Patch { stealth?: boolean; hidden?: boolean }
export const presetSave = (id: string, name?: string) => invoke<null>("preset_save", { id, name });
export const setWindowMode = (mode: Patch) => invoke<JsonRecord>("set_window_mode", { ...mode });
export const appQuit = () => invoke<null>("app_quit");
export const preferencesGet = () => invoke<AssistantConfig>("preferences_get");)",
        {"preferences_get: the core answers AppPreferences, the page expects AssistantConfig",
         "preset_save: the page may leave out `name`, which the core requires",
         "preset_save: the core answers a value, the page expects null",
         "set_window_mode: the page sends [hidden stealth], the core reads [bgOpacity clickThrough hidden stealth]",
         "set_window_mode: the core answers null, the page expects JsonRecord",
         "app_exit: not written in the page client", "app_quit: no such command in the core"}}},
  };
  for (const auto& [name, fixture] : cases) {
    EXPECT_EQ(contract_faults(registry, fixture.first), fixture.second) << name;
  }
}

// Runs the same check on the real client source, with the handlers the application registers.
TEST(PageContract, EveryCommandOfTheTableIsRegisteredOnceAndWrittenAsThePageCallsIt) {
  CommandRegistry registry;
  lifecycle::register_application_commands(registry);
  EXPECT_EQ(registry.problems(), std::vector<std::string>{});
  std::vector<std::string_view> table;
  for (const auto& row : command_table()) table.push_back(row.name);
  // Comparing vectors checks order and repeats too, so the registered names must follow the table
  // row by row.
  EXPECT_EQ(registry.registered_names(), table);

  // The macro has to expand to a string literal, since it is joined to the path at compile time.
  const std::string client = file_text(PARLUNE_SOURCE_DIR "/ui/src/foundation/client/commands.ts");
  // Without this, an unreadable file would be reported as one missing command after another.
  ASSERT_FALSE(client.empty());
  for (const auto& fault : contract_faults(registry, client)) ADD_FAILURE() << fault;
}

}  // namespace
}  // namespace parlune::lib
