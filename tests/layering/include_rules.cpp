#include "layering/include_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace parlune::layering {
namespace {

namespace fs = std::filesystem;

// A layer owns the files its selectors match; the first layer listed that
// matches a file owns it.
struct Layer {
  std::string name;
  std::vector<std::string> folders;  // "base/"; "*" matches every file
  bool record_headers = false;       // "@records": headers declaring PARLUNE_RECORD types
  std::optional<std::set<std::string>> may;  // unset: anything
  std::set<std::string> never;
  std::string may_text;
  std::vector<std::string> own_suffixes;  // includable only from the same top folder
};

struct Rules {
  std::vector<Layer> layers;
  std::map<std::string, std::vector<std::string>> system_only;  // layer -> <prefix/> it alone may include
  std::set<std::pair<std::string, std::string>> exceptions;     // (file, include)
};

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::string join(const std::vector<std::string>& parts, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < parts.size(); ++i) text += (text.empty() ? "" : " ") + parts[i];
  return text;
}

Layer* find_layer(Rules& rules, const std::string& name) {
  for (auto& layer : rules.layers) {
    if (layer.name == name) return &layer;
  }
  return nullptr;
}

// Returns an error text, empty when the rules read.
std::string read_rules(const fs::path& file, Rules& rules) {
  std::ifstream in(file);
  if (!in) return "cannot read " + file.string();
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = line.substr(0, line.find('#'));
    const auto parts = words(line);
    if (parts.empty()) continue;
    const auto where = file.filename().string() + ":" + std::to_string(number) + ": ";
    const auto& verb = parts[0];
    if (verb == "layer" && parts.size() >= 3) {
      Layer layer{parts[1], {}, false, std::nullopt, {}, "", {}};
      for (std::size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] == "@records") {
          layer.record_headers = true;
        } else {
          layer.folders.push_back(parts[i]);
        }
      }
      rules.layers.push_back(std::move(layer));
      continue;
    }
    Layer* layer = parts.size() >= 2 ? find_layer(rules, parts[1]) : nullptr;
    if ((verb == "may" || verb == "own" || verb == "system") && layer == nullptr) {
      return where + "unknown layer \"" + (parts.size() >= 2 ? parts[1] : "") + "\"";
    }
    if (verb == "may" && parts.size() >= 3) {
      layer->may_text = join(parts, 2);
      if (parts[2] == "anything") {
        if (parts.size() > 3 && (parts[3] != "but" || parts.size() == 4)) return where + "not a rule: " + join(parts, 0);
        layer->never.insert(parts.begin() + std::min<std::size_t>(4, parts.size()), parts.end());
        continue;
      }
      layer->may.emplace();
      if (parts[2] == "nothing") continue;
      for (std::size_t i = 2; i < parts.size(); ++i) {
        if (find_layer(rules, parts[i]) == nullptr) return where + "unknown layer \"" + parts[i] + "\"";
        layer->may->insert(parts[i]);
      }
    } else if (verb == "own" && parts.size() >= 3) {
      layer->own_suffixes.insert(layer->own_suffixes.end(), parts.begin() + 2, parts.end());
    } else if (verb == "system" && parts.size() >= 3) {
      rules.system_only[parts[1]].insert(rules.system_only[parts[1]].end(), parts.begin() + 2, parts.end());
    } else if (verb == "except" && parts.size() == 3) {
      rules.exceptions.emplace(parts[1], parts[2]);
    } else {
      return where + "not a rule: " + join(parts, 0);
    }
  }
  for (const auto& layer : rules.layers) {
    for (const auto& name : layer.never) {
      if (std::none_of(rules.layers.begin(), rules.layers.end(), [&](const Layer& l) { return l.name == name; })) {
        return file.filename().string() + ": unknown layer \"" + name + "\"";
      }
    }
  }
  return "";
}

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool declares_records(const std::string& text) {
  return text.find("PARLUNE_RECORD(") != std::string::npos || text.find("PARLUNE_ENUM(") != std::string::npos;
}

const Layer* owner(const Rules& rules, const std::string& relative, const fs::path& absolute) {
  for (const auto& layer : rules.layers) {
    for (const auto& folder : layer.folders) {
      if (folder == "*" || relative.starts_with(folder)) return &layer;
    }
    if (layer.record_headers && relative.ends_with(".h") &&
        declares_records(read_text(absolute))) {
      return &layer;
    }
  }
  return nullptr;
}

std::string top_folder(const std::string& relative) { return relative.substr(0, relative.find('/')); }

}  // namespace

CheckResult check_includes(const fs::path& source_root, const fs::path& rules_file) {
  Rules rules;
  CheckResult result;
  result.error = read_rules(rules_file, rules);
  if (!result.error.empty()) return result;

  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(source_root)) {
    const auto extension = entry.path().extension();
    if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());

  std::set<std::pair<std::string, std::string>> used;
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  for (const auto& file : files) {
    const auto relative = fs::relative(file, source_root).generic_string();
    const Layer* from = owner(rules, relative, file);
    if (from == nullptr) continue;
    std::istringstream lines(read_text(file));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::smatch match;
      if (std::regex_search(line, match, angled)) {
        const std::string include = match[1];
        if (rules.exceptions.contains({relative, "<" + include + ">"})) {
          used.insert({relative, "<" + include + ">"});
          continue;
        }
        for (const auto& [layer, prefixes] : rules.system_only) {
          if (layer == from->name) continue;
          for (const auto& prefix : prefixes) {
            if (include.starts_with(prefix)) {
              result.offences.push_back({relative, number, "<" + include + ">", "only " + layer + " includes " + prefix});
            }
          }
        }
        continue;
      }
      if (!std::regex_search(line, match, quoted)) continue;
      std::string include = match[1];
      fs::path target = source_root / include;
      if (!fs::exists(target)) {
        target = file.parent_path() / include;
        if (!fs::exists(target)) continue;  // a library's header, not ours
      }
      const auto target_relative = fs::relative(target, source_root).lexically_normal().generic_string();
      if (rules.exceptions.contains({relative, target_relative})) {
        used.insert({relative, target_relative});
        continue;
      }
      const Layer* to = owner(rules, target_relative, target);
      if (to == nullptr) continue;
      const auto quoted_include = "\"" + include + "\"";
      if (to != from) {
        const bool allowed = from->may ? from->may->contains(to->name) : !from->never.contains(to->name);
        if (!allowed) {
          result.offences.push_back({relative, number, quoted_include, from->name + " may include " + from->may_text});
          continue;
        }
      }
      for (const auto& suffix : to->own_suffixes) {
        if (to == from && target_relative.ends_with(suffix) && top_folder(target_relative) != top_folder(relative)) {
          result.offences.push_back(
              {relative, number, quoted_include, "a " + to->name + "'s *" + suffix + " belongs to its own folder"});
        }
      }
    }
  }
  // An exception that no include needs any more is taken out of the rules.
  for (const auto& exception : rules.exceptions) {
    if (!used.contains(exception)) {
      result.offences.push_back({exception.first, 0, exception.second, "no longer needs its exception"});
    }
  }
  return result;
}

std::string describe(const Offence& offence) {
  return offence.file + ":" + std::to_string(offence.line) + ": includes " + offence.include + ": " + offence.rule;
}

}  // namespace parlune::layering
