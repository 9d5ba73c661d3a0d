/*
 * Runs a page's window operation on the window that called it and turns the outcome into JSON. The
 * grant check comes first, then the part of the name after the bar selects a branch. Queries
 * answer with a value, actions with null, and failures from the window or from bad arguments come
 * back as error text.
 */
#include "platform/window_operations.h"

#include <array>
#include <cmath>

#include "platform/window_grants.h"

namespace parlune::platform {
namespace {

using Json = nlohmann::json;

Json monitor_json(const Monitor& monitor) {
  return Json{{"name", monitor.name},
              {"scaleFactor", monitor.scale_factor},
              {"position", {{"x", monitor.area.position.x}, {"y", monitor.area.position.y}}},
              {"size", {{"width", monitor.area.size.width}, {"height", monitor.area.size.height}}}};
}

// Callers name T explicitly, because it cannot be deduced from a lambda that still has to convert
// to the function pointer.
template <class T>
Result<Json, std::string> answer(Result<T, std::string>&& result, Json (*to_json)(const T&)) {
  if (!result) return unexpected(result.error());
  return to_json(*result);
}

Result<Json, std::string> done(Status&& status) {
  if (!status) return unexpected(status.error());
  return Json(nullptr);
}

// Reads arguments[object][key] as a double; integers are accepted. The error names whichever level
// is absent or of the wrong type.
Result<double, std::string> number_at(const Json& arguments, const char* object, const char* key) {
  auto outer = arguments.find(object);
  if (outer == arguments.end() || !outer->is_object()) return unexpected("missing required key " + std::string(object));
  auto inner = outer->find(key);
  if (inner == outer->end() || !inner->is_number()) return unexpected("missing required key " + std::string(key));
  return inner->get<double>();
}

// The order must match ResizeDirection, since the index found here is cast to it: "South" is at 4,
// and so is ResizeDirection::South.
constexpr std::array<std::string_view, 8> kDirections{"North", "NorthEast", "East", "SouthEast",
                                                      "South", "SouthWest", "West", "NorthWest"};

}  // namespace

Result<Json, std::string> run_window_operation(Window& caller, std::string_view operation, const Json& arguments) {
  if (!framework_operation_granted(caller.label(), operation)) return unexpected(acl_refusal(operation));
  // "plugin:window|show" becomes "show". Without a bar, find gives npos, adding 1 wraps to 0 and
  // the whole string is kept.
  const std::string_view name = operation.substr(operation.find('|') + 1);

  if (name == "current_monitor" || name == "primary_monitor") {
    auto monitor = caller.current_monitor();
    if (!monitor) return unexpected(monitor.error());
    // Success without a monitor is answered with null, not with an error.
    return *monitor ? monitor_json(**monitor) : Json(nullptr);
  }
  if (name == "outer_position") {
    return answer<Point>(caller.outer_position(), [](const Point& p) { return Json{{"x", p.x}, {"y", p.y}}; });
  }
  if (name == "inner_size") {
    return answer<Size>(caller.inner_size(), [](const Size& s) {
      return Json{{"width", s.width}, {"height", s.height}};
    });
  }
  if (name == "scale_factor") return answer<double>(caller.scale_factor(), [](const double& s) { return Json(s); });
  if (name == "is_visible") return answer<bool>(caller.is_visible(), [](const bool& v) { return Json(v); });
  // The page's show leaves the focus where it is.
  if (name == "show") return done(caller.show_without_activation());
  if (name == "hide") return done(caller.hide());
  if (name == "set_size") {
    auto width = number_at(arguments, "size", "width");
    auto height = number_at(arguments, "size", "height");
    if (!width) return unexpected(width.error());
    if (!height) return unexpected(height.error());
    // The size is handed on in logical pixels, unlike the position below, which is converted
    // first.
    return done(caller.set_logical_size(*width, *height));
  }
  if (name == "set_position") {
    auto x = number_at(arguments, "position", "x");
    auto y = number_at(arguments, "position", "y");
    if (!x) return unexpected(x.error());
    if (!y) return unexpected(y.error());
    auto scale = caller.scale_factor();
    // set_position takes physical pixels, so the page's logical values are scaled: 100.5 at a
    // factor of 1.5 is 150.75 and rounds to 151. If the factor cannot be read, the values are used
    // unscaled.
    const double factor = scale ? *scale : 1.0;
    return done(caller.set_position(Point{static_cast<std::int32_t>(std::lround(*x * factor)),
                                          static_cast<std::int32_t>(std::lround(*y * factor))}));
  }
  if (name == "start_dragging") return done(caller.start_dragging());
  if (name == "start_resize_dragging") {
    auto direction = arguments.find("direction");
    // A missing or non-string direction skips the loop and falls through to the same error as an
    // unknown word.
    for (std::size_t i = 0; direction != arguments.end() && direction->is_string() && i < kDirections.size(); ++i) {
      if (*direction == kDirections[i]) return done(caller.start_resize_dragging(static_cast<ResizeDirection>(i)));
    }
    return unexpected(std::string("invalid args `direction` for command `start_resize_dragging`"));
  }
  // A row added to the grants table without a branch here ends in this refusal.
  return unexpected(acl_refusal(operation));
}

}  // namespace parlune::platform
