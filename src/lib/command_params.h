// The parameters a command handler declares, in order, and how each is taken
// from a call: JSON arguments by key through the record codec, the calling
// window, the application handle, a shared state object, a streaming channel.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/app_handle.h"
#include "lib/command_table.h"
#include "platform/page_call.h"
#include "records/codec.h"

namespace parlune::lib {

// What a parameter is taken from.
struct CommandContext {
  std::string_view command;
  const nlohmann::json& arguments;
  const platform::CallingWindow& window;
  AppHandle& app;
  platform::ChannelOpener* channels;
};

namespace params {

template <class T>
struct Arg {  // handler receives T
  std::string_view key;
};
template <class T>
struct OptionalArg {  // handler receives std::optional<T>: absent for a missing key or null
  std::string_view key;
};
struct Window {};  // handler receives const platform::CallingWindow&
struct App {};     // handler receives AppHandle&
template <class T>
struct State {};  // handler receives T&
struct Channel {  // handler receives platform::PageChannel
  std::string_view key;
};

}  // namespace params

template <class T>
constexpr params::Arg<T> arg(std::string_view key) {
  return {key};
}
template <class T>
constexpr params::OptionalArg<T> optional_arg(std::string_view key) {
  return {key};
}
inline constexpr params::Window calling_window{};
inline constexpr params::App app_handle{};
template <class T>
inline constexpr params::State<T> state{};
constexpr params::Channel channel(std::string_view key) { return {key}; }

// "invalid args `<key>` for command `<cmd>`: <reader error>"
std::string argument_rejection(std::string_view command, std::string_view key, std::string_view reader_error);
// "command <cmd> missing required key <key>"
std::string missing_key_error(std::string_view command, std::string_view key);

namespace detail {

// The JSON keys a parameter reads, as the command table writes them.
template <class P>
std::optional<ArgumentKey> declared_key(const P&) {
  return std::nullopt;
}
template <class T>
std::optional<ArgumentKey> declared_key(const params::Arg<T>& p) {
  return ArgumentKey{p.key, KeyKind::Required};
}
template <class T>
std::optional<ArgumentKey> declared_key(const params::OptionalArg<T>& p) {
  return ArgumentKey{p.key, KeyKind::Optional};
}
inline std::optional<ArgumentKey> declared_key(const params::Channel& p) {
  return ArgumentKey{p.key, KeyKind::Channel};
}

// Taking a parameter yields what the handler is given, or the rejection text.
template <class T>
Result<T, std::string> take(const params::Arg<T>& p, const CommandContext& c) {
  const auto it = c.arguments.find(p.key);
  if (it == c.arguments.end()) {
    return unexpected(argument_rejection(c.command, p.key, missing_key_error(c.command, p.key)));
  }
  auto decoded = records::from_value<T>(*it);  // null decodes as the type's null form, if it has one
  if (!decoded) return unexpected(argument_rejection(c.command, p.key, decoded.error().message));
  return std::move(*decoded);
}

template <class T>
Result<std::optional<T>, std::string> take(const params::OptionalArg<T>& p, const CommandContext& c) {
  const auto it = c.arguments.find(p.key);
  if (it == c.arguments.end() || it->is_null()) return std::optional<T>{};
  auto decoded = records::from_value<T>(*it);
  if (!decoded) return unexpected(argument_rejection(c.command, p.key, decoded.error().message));
  return std::optional<T>(std::move(*decoded));
}

inline Result<std::reference_wrapper<const platform::CallingWindow>, std::string> take(const params::Window&,
                                                                                       const CommandContext& c) {
  return std::cref(c.window);
}

inline Result<std::reference_wrapper<AppHandle>, std::string> take(const params::App&, const CommandContext& c) {
  return std::ref(c.app);
}

template <class T>
Result<std::shared_ptr<T>, std::string> take(const params::State<T>&, const CommandContext& c) {
  auto object = c.app.states().get<T>();
  if (!object) return unexpected(object.error() + " for command `" + std::string(c.command) + "`");
  return std::move(*object);
}

Result<platform::PageChannel, std::string> take(const params::Channel& p, const CommandContext& c);

// How a taken parameter is handed to the handler.
template <class T>
T&& pass(T& taken) {
  return std::move(taken);
}
template <class T>
T& pass(std::reference_wrapper<T>& taken) {
  return taken.get();
}
template <class T>
T& pass(std::shared_ptr<T>& taken) {
  return *taken;
}

}  // namespace detail
}  // namespace parlune::lib
