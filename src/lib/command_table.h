// The vocabulary of the application's commands: every name a page may invoke,
// its JSON argument keys and whether it is answered at once or run as a task.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

namespace parlune::lib {

enum class CommandSort { Task, AtOnce };

enum class KeyKind { Required, Optional, Channel };

struct ArgumentKey {
  std::string_view key;
  KeyKind kind;

  bool operator==(const ArgumentKey&) const = default;
};

struct CommandRow {
  std::string_view name;
  // Space-separated keys in declaration order: `key` required, `key?` optional
  // (absent or null), `key:channel` a streaming channel.
  std::string_view keys;
  CommandSort sort;
};

// The number of application commands.
inline constexpr std::size_t kCommandCount = 147;

// All the commands, in the order of their subsystems.
std::span<const CommandRow> command_table();

// Exact match of the whole name (no case folding, trimming or prefixes), without
// allocating; null for a name that is not an application command.
const CommandRow* find_command(std::string_view name);

// Position of a row in command_table().
std::size_t command_index(const CommandRow& row);

std::vector<ArgumentKey> argument_keys(const CommandRow& row);

}  // namespace parlune::lib
