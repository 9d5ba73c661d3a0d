/*
 * Checks the includes of a source tree against a text file of layer rules. read_rules turns the
 * file into Rules, owner() assigns a path to the first layer that matches it, and check_includes
 * walks the sources line by line and compares the layer of the including file with that of the
 * included one. Folder pairs inside acyclic layers are collected during the walk and handed to
 * Circles afterwards, since a circle shows only once all files are read. Exceptions are ticked off
 * as they are met, and those left over are reported last.
 */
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
  std::vector<std::string> folders;          // "base/"; "*" matches every file
  bool record_headers = false;               // "@records": headers named *_record.h
  bool commands = false;                     // "@commands": files named *_commands.h or *_commands.cpp
  bool acyclic = false;                      // its folders may not include each other in a circle
  std::optional<std::set<std::string>> may;  // unset: anything
  std::set<std::string> never;
  std::string may_text;
  std::vector<std::string> own_suffixes;  // includable only from the same top folder
};

// Layers stay in the order the rules file lists them, which decides who owns a file. The two
// sorted containers give messages and leftover exceptions a fixed order.
struct Rules {
  std::vector<Layer> layers;
  std::map<std::string, std::vector<std::string>> system_only;  // layer -> <prefix/> only such layers include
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

// The pointer goes into rules.layers and is good only until another layer is added. With a
// repeated name the first layer is found.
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
    // Everything from # on is a comment. Without a #, find gives npos and substr keeps the whole
    // line.
    line = line.substr(0, line.find('#'));
    const auto parts = words(line);
    if (parts.empty()) continue;
    const auto where = file.filename().string() + ":" + std::to_string(number) + ": ";
    const auto& verb = parts[0];
    if (verb == "layer" && parts.size() >= 3) {
      // The values are positional and follow the order of Layer's fields, so a new field needs its
      // place here too.
      Layer layer{parts[1], {}, false, false, false, std::nullopt, {}, "", {}};
      for (std::size_t i = 2; i < parts.size(); ++i) {
        if (parts[i] == "@records") {
          layer.record_headers = true;
        } else if (parts[i] == "@commands") {
          layer.commands = true;
        } else {
          layer.folders.push_back(parts[i]);
        }
      }
      rules.layers.push_back(std::move(layer));
      continue;
    }
    // Looked up afresh for each line, because a "layer" line can move the vector's elements. For
    // "except" the second word is a file, so a null layer is an error only for the verbs tested
    // below.
    Layer* layer = parts.size() >= 2 ? find_layer(rules, parts[1]) : nullptr;
    if ((verb == "may" || verb == "own" || verb == "system" || verb == "acyclic") && layer == nullptr) {
      return where + "unknown layer \"" + (parts.size() >= 2 ? parts[1] : "") + "\"";
    }
    if (verb == "may" && parts.size() >= 3) {
      layer->may_text = join(parts, 2);
      if (parts[2] == "anything") {
        // "anything" stands alone or is followed by "but" and at least one name; "anything but"
        // with nothing after it is refused.
        if (parts.size() > 3 && (parts[3] != "but" || parts.size() == 4))
          return where + "not a rule: " + join(parts, 0);
        // The names start at word 4. For a plain "may x anything" there are 3 words, and min turns
        // the range into an empty one instead of running past the end.
        layer->never.insert(parts.begin() + std::min<std::size_t>(4, parts.size()), parts.end());
        continue;
      }
      // An empty list means nothing may be included, while an unset one means anything may. A
      // layer needs no entry for itself, since includes within one layer are not tested against
      // the list.
      layer->may.emplace();
      if (parts[2] == "nothing") continue;
      // "above L...": the layers named and all they may include.
      const bool above = parts[2] == "above";
      if (above && parts.size() == 3) return where + "not a rule: " + join(parts, 0);
      for (std::size_t i = above ? 3 : 2; i < parts.size(); ++i) {
        const Layer* named = find_layer(rules, parts[i]);
        if (named == nullptr) return where + "unknown layer \"" + parts[i] + "\"";
        layer->may->insert(parts[i]);
        if (!above) continue;
        // The list is copied as it stands now, so the lower layer's own "may" line has to come
        // first. A layer that may include anything has no list to copy.
        if (!named->may) return where + "\"" + parts[i] + "\" has no list of what it may include yet";
        layer->may->insert(named->may->begin(), named->may->end());
      }
      if (!above) continue;
      // Spelt out in the order the layers are listed.
      layer->may_text.clear();
      // If json may include base, "above json" reads "base json" in messages, so the reader sees
      // the full list and not the shorthand.
      for (const auto& listed : rules.layers) {
        if (layer->may->contains(listed.name)) layer->may_text += (layer->may_text.empty() ? "" : " ") + listed.name;
      }
    } else if (verb == "own" && parts.size() >= 3) {
      // Further "own" lines for a layer add to its suffixes and do not replace them.
      layer->own_suffixes.insert(layer->own_suffixes.end(), parts.begin() + 2, parts.end());
    } else if (verb == "system" && parts.size() >= 3) {
      rules.system_only[parts[1]].insert(rules.system_only[parts[1]].end(), parts.begin() + 2, parts.end());
    } else if (verb == "acyclic" && parts.size() == 2) {
      layer->acyclic = true;
    } else if (verb == "except" && parts.size() == 3) {
      // Neither path is looked up here; an exception for an include that does not exist comes out
      // at the end of check_includes.
      rules.exceptions.emplace(parts[1], parts[2]);
    } else {
      return where + "not a rule: " + join(parts, 0);
    }
  }
  // Names after "but" may belong to layers listed further down, so they are checked once the whole
  // file is read. That is why this error has no line number.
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

// A file directly in the root has no slash, so its own name stands in for the folder.
std::string top_folder(const std::string& relative) { return relative.substr(0, relative.find('/')); }

bool names_commands(const std::string& relative) {
  const auto stem = std::filesystem::path(relative).stem().string();
  return stem.ends_with("_commands");
}

// The layer that owns a file, and the folder of it the layer's selector names
// (the top folder for "*", "@records" and "@commands").
struct Owner {
  const Layer* layer = nullptr;
  std::string folder;
};

// Layers are tried in listed order, so a narrow selector such as "platform/linux/" has to come
// before "platform/", and "*" after everything it should not swallow. Folders are compared as
// plain text: without its closing slash "base" would also take "baseline/x.h". No match gives a
// null layer.
Owner owner(const Rules& rules, const std::string& relative) {
  for (const auto& layer : rules.layers) {
    for (const auto& folder : layer.folders) {
      if (folder == "*") return {&layer, top_folder(relative)};
      if (relative.starts_with(folder)) return {&layer, folder};
    }
    if (layer.commands && names_commands(relative)) return {&layer, top_folder(relative)};
    if (layer.record_headers && relative.ends_with("_record.h")) {
      return {&layer, top_folder(relative)};
    }
  }
  return {};
}

// The folder circles among the includes inside one layer: each strongly
// connected group of two or more folders, by Tarjan's walk.
class Circles {
 public:
  // Starting from each unvisited folder covers parts of the graph that do not reach one another.
  // The map is kept by reference and must outlive this object.
  explicit Circles(const std::map<std::string, std::set<std::string>>& edges) : edges_(edges) {
    for (const auto& [from, targets] : edges_) {
      if (!index_.contains(from)) visit(from);
    }
  }
  const std::vector<std::vector<std::string>>& found() const { return found_; }

 private:
  void visit(const std::string& folder) {
    // index_ numbers folders in the order they are reached and doubles as the visited mark. low_
    // holds the smallest number found so far that leads back to a folder still on the stack.
    index_[folder] = low_[folder] = next_++;
    stack_.push_back(folder);
    on_stack_.insert(folder);
    // A folder that includes no other is present only as a target and has no key of its own, so it
    // is looked up with find and may be missing.
    if (const auto it = edges_.find(folder); it != edges_.end()) {
      for (const auto& target : it->second) {
        if (!index_.contains(target)) {
          visit(target);
          // With ai -> profile -> ai, ai is 0 and profile is 1. The edge back sets profile's low
          // to 0, so profile stays on the stack and is popped together with ai.
          low_[folder] = std::min(low_[folder], low_[target]);
        } else if (on_stack_.contains(target)) {
          // Folders off the stack belong to a finished group. Counting them would lower this
          // folder's number and hide its own group.
          low_[folder] = std::min(low_[folder], index_[target]);
        }
      }
    }
    // An earlier folder can still be reached from here, so the group is left on the stack for that
    // folder to collect.
    if (low_[folder] != index_[folder]) return;
    std::vector<std::string> group;
    std::string member;
    do {
      member = stack_.back();
      stack_.pop_back();
      on_stack_.erase(member);
      group.push_back(member);
    } while (member != folder);
    if (group.size() < 2) return;
    // Sorting makes the message independent of where the walk began; check_includes reports the
    // circle at the first name.
    std::sort(group.begin(), group.end());
    found_.push_back(std::move(group));
  }

  const std::map<std::string, std::set<std::string>>& edges_;
  std::map<std::string, int> index_;
  std::map<std::string, int> low_;
  int next_ = 0;
  std::vector<std::string> stack_;
  std::set<std::string> on_stack_;
  std::vector<std::vector<std::string>> found_;
};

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
  // Directory iteration has no set order. Sorting makes the output repeatable and fixes which
  // include counts as the first between two folders.
  std::sort(files.begin(), files.end());

  std::set<std::pair<std::string, std::string>> used;
  // Per acyclic layer: folder -> the folders it includes, and the first include of each pair.
  std::map<std::string, std::map<std::string, std::set<std::string>>> folder_edges;
  std::map<std::pair<std::string, std::string>, Offence> first_include;
  // The backslash before the last quote keeps the raw string open: a bare quote right after the
  // group's closing bracket would end the literal. Both patterns want # as the first visible
  // character, so an include behind // is passed over.
  static const std::regex quoted(R"(^\s*#\s*include\s*"([^"]+)\")");
  static const std::regex angled(R"(^\s*#\s*include\s*<([^>]+)>)");
  for (const auto& file : files) {
    // Forward slashes on any platform, as the rules file writes its paths.
    const auto relative = fs::relative(file, source_root).generic_string();
    const Owner from_owner = owner(rules, relative);
    const Layer* from = from_owner.layer;
    if (from == nullptr) continue;
    std::istringstream lines(read_text(file));
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
      ++number;
      std::smatch match;
      if (std::regex_search(line, match, angled)) {
        const std::string include = match[1];
        // Exceptions for library headers are written with their brackets, such as <unistd.h>.
        if (rules.exceptions.contains({relative, "<" + include + ">"})) {
          used.insert({relative, "<" + include + ">"});
          continue;
        }
        // A library header listed for some layers may be included by those alone.
        std::string owners;
        std::string prefix;
        int listing = 0;
        bool allowed = false;
        // Each layer that lists a matching prefix is named once. For unistd.h listed by base and
        // platform the text becomes "only base and platform include unistd.h".
        for (const auto& [layer, prefixes] : rules.system_only) {
          const auto hit = std::find_if(prefixes.begin(), prefixes.end(),
                                        [&](const std::string& p) { return include.starts_with(p); });
          if (hit == prefixes.end()) continue;
          if (prefix.empty()) prefix = *hit;
          owners += (owners.empty() ? "" : " and ") + layer;
          allowed = allowed || layer == from->name;
          ++listing;
        }
        // A header that no layer lists is open to all.
        if (listing > 0 && !allowed) {
          result.offences.push_back({relative, number, "<" + include + ">",
                                     "only " + owners + (listing == 1 ? " includes " : " include ") + prefix});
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
      // An include found beside its file, or written with "..", is brought to the same
      // root-relative form that selectors and exceptions use.
      const auto target_relative = fs::relative(target, source_root).lexically_normal().generic_string();
      // This comes before the layer tests, so an excepted include does not count towards a folder
      // circle either.
      if (rules.exceptions.contains({relative, target_relative})) {
        used.insert({relative, target_relative});
        continue;
      }
      const Owner to_owner = owner(rules, target_relative);
      const Layer* to = to_owner.layer;
      if (to == nullptr) continue;
      const auto quoted_include = "\"" + include + "\"";
      if (to == from && from->acyclic && to_owner.folder != from_owner.folder) {
        folder_edges[from->name][from_owner.folder].insert(to_owner.folder);
        // try_emplace keeps the first include of a pair. Its rule text stays empty until a circle
        // is found.
        first_include.try_emplace({from_owner.folder, to_owner.folder}, Offence{relative, number, quoted_include, ""});
      }
      if (to != from) {
        // With a list, the target must be on it; without one, it must not be among the names after
        // "but".
        const bool allowed = from->may ? from->may->contains(to->name) : !from->never.contains(to->name);
        if (!allowed) {
          result.offences.push_back({relative, number, quoted_include, from->name + " may include " + from->may_text});
          continue;
        }
      }
      // Applies between files of one layer: with the suffix _commands.h, profile/ may not include
      // ai/ai_commands.h, but may include its own.
      for (const auto& suffix : to->own_suffixes) {
        if (to == from && target_relative.ends_with(suffix) && top_folder(target_relative) != top_folder(relative)) {
          result.offences.push_back({relative, number, quoted_include, "a *" + suffix + " belongs to its own folder"});
        }
      }
    }
  }
  // Each circle is reported once, at the first include from its first folder
  // into the circle.
  for (const auto& [layer, edges] : folder_edges) {
    const Circles circles(edges);
    for (const auto& group : circles.found()) {
      const std::set<std::string> members(group.begin(), group.end());
      // A group has at least two folders that reach one another, so its first folder has an edge
      // into the group, and both at() and the search below succeed.
      const auto& targets = edges.at(group.front());
      const auto into =
          std::find_if(targets.begin(), targets.end(), [&](const auto& t) { return members.contains(t); });
      Offence offence = first_include.at({group.front(), *into});
      std::string names;
      for (const auto& folder : group) names += (names.empty() ? "" : " ") + folder;
      offence.rule = layer + " is acyclic, but " + names + " include each other";
      result.offences.push_back(std::move(offence));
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
