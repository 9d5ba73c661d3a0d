// The shared state objects of the program, one per type for the whole run,
// looked up by type in a fallible form and in a form that tolerates absence.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>

#include <boost/core/demangle.hpp>

#include "base/result.h"

namespace parlune::lib {

class StateRegistry {
 public:
  // Registers the one object of its type; false (and nothing changes) when an
  // object of that type is already registered.
  template <class T>
  bool add(std::shared_ptr<T> object) {
    std::unique_lock lock(mutex_);
    return objects_.try_emplace(std::type_index(typeid(T)), std::move(object)).second;
  }

  // The object of type T, or an error text naming the missing type.
  template <class T>
  Result<std::shared_ptr<T>, std::string> get() const {
    if (auto object = find<T>()) {
      return object;
    }
    return unexpected("state not registered: " + boost::core::demangle(typeid(T).name()));
  }

  // The object of type T, or null when none was registered.
  template <class T>
  std::shared_ptr<T> find() const {
    std::shared_lock lock(mutex_);
    auto it = objects_.find(std::type_index(typeid(T)));
    return it == objects_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::shared_mutex mutex_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
};

}  // namespace parlune::lib
