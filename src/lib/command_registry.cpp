/*
 * Holds the checks a registration must pass, the reads over what was registered, and the builders
 * of the null, failure and binary answers. add() calls admit() first and fills handlers_, answers_
 * and records_ at the row's index only if a row comes back, so the three arrays agree slot by
 * slot. The class takes no lock, so adding must not overlap with reads from another thread.
 */
#include "lib/command_registry.h"

#include <spdlog/spdlog.h>

#include "json/writer.h"

namespace parlune::lib {
namespace {

// Writes keys in the table's own notation, so both halves of a mismatch message can be compared by
// eye: `[id events:channel]`, or `[]` for none.
std::string key_list(const std::vector<ArgumentKey>& keys) {
  std::string text;
  for (const auto& key : keys) {
    if (!text.empty()) text += ' ';
    text += key.key;
    if (key.kind == KeyKind::Optional) text += '?';
    if (key.kind == KeyKind::Channel) text += ":channel";
  }
  return "[" + text + "]";
}

}  // namespace

platform::CommandAnswer null_answer() { return platform::CommandAnswer{platform::CommandAnswer::Kind::Json, "null"}; }

platform::CommandAnswer failure_answer(const AppError& error) {
  json::Writer writer;
  write_app_error(writer, error);
  return platform::CommandAnswer{platform::CommandAnswer::Kind::Failure, writer.take()};
}

platform::CommandAnswer binary_answer(platform::BinaryResult&& result) {
  return platform::CommandAnswer{platform::CommandAnswer::Kind::Binary,
                                 std::string(result.bytes.begin(), result.bytes.end())};
}

// The null test comes first because command_index() needs a real row. Keys must match in order and
// kind as well as name, so `id` against `id?` is refused. After a refused second registration the
// first handler stays in place.
const CommandRow* CommandRegistry::admit(std::string_view name, const std::vector<ArgumentKey>& keys) {
  const CommandRow* row = find_command(name);
  std::string problem;
  if (row == nullptr) {
    problem = "command `" + std::string(name) + "` is not in the command table";
  } else if (handlers_[command_index(*row)]) {
    problem = "command `" + std::string(name) + "` is registered twice";
  } else if (keys != argument_keys(*row)) {
    problem = "command `" + std::string(name) + "` declares the keys " + key_list(keys) + " but its row has " +
              key_list(argument_keys(*row));
  } else {
    return row;
  }
  spdlog::error("Command registration refused: {}", problem);
  problems_.push_back(std::move(problem));
  return nullptr;
}

std::shared_ptr<const BoundCommand> CommandRegistry::handler(const CommandRow& row) const {
  return handlers_[command_index(row)];
}

std::vector<std::string_view> CommandRegistry::registered_names() const {
  std::vector<std::string_view> names;
  for (const auto& row : command_table()) {
    if (handlers_[command_index(row)]) names.push_back(row.name);
  }
  return names;
}

std::vector<CommandShape> CommandRegistry::shapes() const {
  std::vector<CommandShape> shapes;
  for (const auto& row : command_table()) {
    const auto index = command_index(row);
    if (handlers_[index])
      shapes.push_back(CommandShape{row.name, argument_keys(row), answers_[index], records_[index]});
  }
  return shapes;
}

}  // namespace parlune::lib
