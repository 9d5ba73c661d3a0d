// The handlers of the application's commands. Each subsystem adds its own from
// its `register_*_commands`; a command is offered only once its handler is here.
//
//   registry.add("set_unsaved_changes",
//                [](bool dirty, const CallingWindow& window, CloseGuard& guard) -> Result<void, AppError> {...},
//                arg<bool>("dirty"), calling_window, state<CloseGuard>);
//
// Parameters are listed in declaration order, JSON keys as in the command table.
// A handler returns Result<R, AppError>: void answers null, BinaryResult raw bytes,
// anything else its record JSON form.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "json/writer.h"
#include "lib/app_error.h"
#include "lib/command_params.h"
#include "lib/command_table.h"
#include "platform/page_call.h"
#include "records/codec.h"

namespace parlune::lib {

// A bound handler: takes its parameters from the context, runs, and gives the answer.
using BoundCommand = std::function<platform::CommandAnswer(const CommandContext&)>;

// What a successful call answers: JSON null, a record's JSON form, or raw bytes.
enum class AnswerKind { Null, Record, Binary };

// A registered command as a page sees it.
struct CommandShape {
  std::string_view name;
  std::vector<ArgumentKey> keys;
  AnswerKind answer;
  std::string record;  // the answer's record name ("Profile", "Profile[]"); empty for other values
};

platform::CommandAnswer null_answer();
platform::CommandAnswer failure_answer(const AppError& error);
platform::CommandAnswer binary_answer(platform::BinaryResult&& result);

namespace detail {

template <class T>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T, AppError>> : std::true_type {};

// What a handler is given for a parameter, and so what it answers.
template <class P>
using taken_t = typename decltype(take(std::declval<const P&>(), std::declval<const CommandContext&>()))::value_type;
template <class P>
using passed_t = decltype(pass(std::declval<taken_t<P>&>()));
template <class F, class... Params>
using answered_t = typename std::invoke_result_t<const F&, passed_t<Params>...>::value_type;

template <class R>
constexpr AnswerKind answer_kind() {
  if constexpr (std::is_void_v<R>) {
    return AnswerKind::Null;
  } else if constexpr (std::is_same_v<R, platform::BinaryResult>) {
    return AnswerKind::Binary;
  } else {
    return AnswerKind::Record;
  }
}

// The name PARLUNE_RECORD gave the answer's type, or its elements' with "[]".
template <class R>
std::string answer_record_name() {
  if constexpr (requires(const R* record) { json_record_name(record); }) {
    return std::string(json_record_name(static_cast<const R*>(nullptr)));
  } else if constexpr (records::detail::is_vector<R>::value) {
    const auto element = answer_record_name<typename R::value_type>();
    return element.empty() ? element : element + "[]";
  } else {
    return "";
  }
}

template <class R>
platform::CommandAnswer answer_of(Result<R, AppError>&& result) {
  if (!result) return failure_answer(result.error());
  if constexpr (std::is_void_v<R>) {
    return null_answer();
  } else if constexpr (std::is_same_v<R, platform::BinaryResult>) {
    return binary_answer(std::move(*result));
  } else if constexpr (std::is_same_v<R, nlohmann::json>) {
    // A peer's value passed on as it came.
    return platform::CommandAnswer{platform::CommandAnswer::Kind::Json, json::write(*result)};
  } else {
    return platform::CommandAnswer{platform::CommandAnswer::Kind::Json, records::to_json_text(*result)};
  }
}

template <class F, class Taken>
platform::CommandAnswer take_then_run(const F& handler, const CommandContext&, Taken& taken) {
  return std::apply(
      [&](auto&... each) {
        using R = std::invoke_result_t<const F&, decltype(pass(each))...>;
        static_assert(is_result<R>::value, "a command handler returns Result<T, AppError>");
        return answer_of(handler(pass(each)...));
      },
      taken);
}

// Takes the parameters one after another; the first that cannot be taken ends
// the call with its rejection and the handler does not run.
template <class F, class Taken, class P, class... Rest>
platform::CommandAnswer take_then_run(const F& handler, const CommandContext& context, Taken& taken, const P& param,
                                      const Rest&... rest) {
  auto next = take(param, context);
  if (!next) return platform::CommandAnswer{platform::CommandAnswer::Kind::Rejection, std::move(next.error())};
  auto more = std::tuple_cat(std::move(taken), std::tuple<typename decltype(next)::value_type>(std::move(*next)));
  return take_then_run(handler, context, more, rest...);
}

}  // namespace detail

class CommandRegistry {
 public:
  // Binds the handler of a command of the table. Refused (false, with a problem
  // recorded) for a name outside the table, a second registration of a name, or
  // JSON keys that differ from the command's row.
  template <class F, class... Params>
  bool add(std::string_view name, F handler, Params... params) {
    std::vector<ArgumentKey> keys;
    (append_key(keys, detail::declared_key(params)), ...);
    const CommandRow* row = admit(name, keys);
    if (row == nullptr) return false;
    answers_[command_index(*row)] = detail::answer_kind<detail::answered_t<F, Params...>>();
    records_[command_index(*row)] = detail::answer_record_name<detail::answered_t<F, Params...>>();
    handlers_[command_index(*row)] =
        std::make_shared<const BoundCommand>([handler = std::move(handler), params...](const CommandContext& context) {
          std::tuple<> none;
          return detail::take_then_run(handler, context, none, params...);
        });
    return true;
  }

  // The handler of a command, or null while none is registered.
  std::shared_ptr<const BoundCommand> handler(const CommandRow& row) const;

  std::vector<std::string_view> registered_names() const;
  // The registered commands in table order.
  std::vector<CommandShape> shapes() const;
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  static void append_key(std::vector<ArgumentKey>& keys, std::optional<ArgumentKey> key) {
    if (key) keys.push_back(*key);
  }
  const CommandRow* admit(std::string_view name, const std::vector<ArgumentKey>& keys);

  std::array<std::shared_ptr<const BoundCommand>, kCommandCount> handlers_;
  std::array<AnswerKind, kCommandCount> answers_{};
  std::array<std::string, kCommandCount> records_{};
  std::vector<std::string> problems_;
};

}  // namespace parlune::lib
