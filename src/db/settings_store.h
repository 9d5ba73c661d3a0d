// The settings table as seen by features that keep one text under a fixed key:
//   get_setting(key) -> Result<std::optional<std::string>, E>   (none: no value stored)
//   set_setting(key, value) -> Result<void, E>
// The database handle provides it; tests use a map.
#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"

namespace parlune::db {

template <class Store>
using SettingsReadResult = decltype(std::declval<Store&>().get_setting(std::string_view{}));

template <class Store>
concept SettingsStore = requires(Store& store, std::string_view key, std::string_view value) {
  requires std::same_as<typename SettingsReadResult<Store>::value_type, std::optional<std::string>>;
  { store.set_setting(key, value) } -> std::same_as<Result<void, typename SettingsReadResult<Store>::error_type>>;
};

template <SettingsStore Store>
using SettingsError = typename SettingsReadResult<Store>::error_type;

}  // namespace parlune::db
