/*
 * Locates a control by walking the accessibility tree from the desktop through programs and
 * windows down to the first enabled element with the wanted role and name. The public functions
 * repeat that walk from the top on every poll, so no element is held between polls while the
 * program rebuilds its interface. A position is reported only after two equal readings, and a
 * click goes to the middle of that box. References and strings received from the library are
 * released through the small owners at the top.
 */
#include "accessible_tree.h"

#include <atspi/atspi.h>

#include <memory>
#include <thread>

#include "desktop_process.h"

namespace parlune::e2e {
namespace {

// Drops one GObject reference, so a pointer held with it must own that reference.
struct Unref {
  void operator()(void* object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

// Takes over a string allocated by the library and frees it; null becomes an empty string.
std::string owned(gchar* text) {
  std::string value = text != nullptr ? text : "";
  g_free(text);
  return value;
}

bool in_state(AtspiAccessible* element, AtspiStateType state) {
  std::unique_ptr<AtspiStateSet, Unref> states(atspi_accessible_get_state_set(element));
  return states && atspi_state_set_contains(states.get(), state);
}

// Accepts the exact name or the wanted text followed by a space: "Role" matches "Role Engineer"
// but not "Roles".
bool named(const std::string& name, const std::string& wanted) {
  return name == wanted || (name.size() > wanted.size() && name.starts_with(wanted) && name[wanted.size()] == ' ');
}

std::optional<ScreenBox> extents(AtspiAccessible* element) {
  std::unique_ptr<AtspiComponent, Unref> component(atspi_accessible_get_component_iface(element));
  if (!component) return std::nullopt;
  AtspiRect* rect = atspi_component_get_extents(component.get(), ATSPI_COORD_TYPE_SCREEN, nullptr);
  if (rect == nullptr) return std::nullopt;
  const ScreenBox box{rect->x, rect->y, rect->width, rect->height};
  g_free(rect);
  // An element without an area has no middle to click, so it counts as having no place yet.
  if (box.width <= 0 || box.height <= 0) return std::nullopt;
  return box;
}

// Whether the element's own text, or a descendant's, holds `wanted`.
bool shows_text(AtspiAccessible* element, const std::string& wanted, int depth) {
  // Bounds the recursion: the starting element has depth 0, and nothing below depth 48 is looked
  // at.
  if (depth > 48) return false;
  if (std::unique_ptr<AtspiText, Unref> own(atspi_accessible_get_text_iface(element)); own) {
    const auto text =
        owned(atspi_text_get_text(own.get(), 0, atspi_text_get_character_count(own.get(), nullptr), nullptr));
    if (text.find(wanted) != std::string::npos) return true;
  }
  const int children = atspi_accessible_get_child_count(element, nullptr);
  for (int i = 0; i < children; ++i) {
    Accessible child(atspi_accessible_get_child_at_index(element, i, nullptr));
    if (child && shows_text(child.get(), wanted, depth + 1)) return true;
  }
  return false;
}

// Depth first, with an element tested before its children, so the first match in tree order wins.
// A disabled match is passed over, but its children are still searched.
Accessible search(AtspiAccessible* element, const AccessibleTarget& target, int depth) {
  if (depth > 48) return nullptr;
  if (owned(atspi_accessible_get_role_name(element, nullptr)) == target.role &&
      named(owned(atspi_accessible_get_name(element, nullptr)), target.name) &&
      in_state(element, ATSPI_STATE_ENABLED)) {
    // The caller keeps its own reference to the element, so the result needs another one to
    // outlive it.
    return Accessible(static_cast<AtspiAccessible*>(g_object_ref(element)));
  }
  const int children = atspi_accessible_get_child_count(element, nullptr);
  for (int i = 0; i < children; ++i) {
    Accessible child(atspi_accessible_get_child_at_index(element, i, nullptr));
    if (!child) continue;
    if (auto found = search(child.get(), target, depth + 1)) return found;
  }
  return nullptr;
}

// The element scrolled into the window's view, and where it then is.
std::optional<ScreenBox> shown(AtspiAccessible* element) {
  std::unique_ptr<AtspiComponent, Unref> component(atspi_accessible_get_component_iface(element));
  if (!component) return std::nullopt;
  (void)atspi_component_scroll_to(component.get(), ATSPI_SCROLL_ANYWHERE, nullptr);
  // The result of the scroll is ignored; this state decides whether the element can be seen.
  if (!in_state(element, ATSPI_STATE_SHOWING)) return std::nullopt;
  return extents(element);
}

// The first top-level window of that title among all programs.
Accessible window_named(const std::string& title) {
  Accessible desktop(atspi_get_desktop(0));
  if (!desktop) return nullptr;
  const int programs = atspi_accessible_get_child_count(desktop.get(), nullptr);
  for (int p = 0; p < programs; ++p) {
    Accessible program(atspi_accessible_get_child_at_index(desktop.get(), p, nullptr));
    if (!program) continue;
    const int windows = atspi_accessible_get_child_count(program.get(), nullptr);
    for (int w = 0; w < windows; ++w) {
      Accessible window(atspi_accessible_get_child_at_index(program.get(), w, nullptr));
      if (window && owned(atspi_accessible_get_name(window.get(), nullptr)) == title) return window;
    }
  }
  return nullptr;
}

Accessible find_element(const AccessibleTarget& target) {
  const auto window = window_named(target.window);
  return window ? search(window.get(), target, 0) : nullptr;
}

// The static makes the connection once per process, and later calls reuse that outcome, a failure
// included.
bool started() {
  static const bool connected = atspi_init() >= 0;
  return connected;
}

}  // namespace

std::optional<ScreenBox> wait_for_accessible(const AccessibleTarget& target, std::chrono::seconds limit) {
  if (!started()) return std::nullopt;
  const auto find_once = [&]() -> std::optional<ScreenBox> {
    const auto found = find_element(target);
    return found ? shown(found.get()) : std::nullopt;
  };
  // Two readings in a row at the same place: the scroll and the layout have settled.
  std::optional<ScreenBox> found;
  const bool settled = wait_until(
      [&] {
        // The first poll has nothing to compare with, so success takes at least two. A poll that
        // finds nothing clears the reading, and the count starts over.
        const auto before = found;
        found = find_once();
        return found && before && found->x == before->x && found->y == before->y && found->width == before->width &&
               found->height == before->height;
      },
      limit);
  return settled ? found : std::nullopt;
}

bool wait_for_accessible_text(const std::string& window, const std::string& text, std::chrono::seconds limit) {
  return started() && wait_until(
                          [&] {
                            const auto found = window_named(window);
                            return found && shows_text(found.get(), text, 0);
                          },
                          limit);
}

bool click_accessible(const AccessibleTarget& target, std::chrono::seconds limit) {
  const auto box = wait_for_accessible(target, limit);
  // A box at x 100 with width 80 is clicked at x 140. The pointer move is synchronous, so the
  // click comes after it.
  return box && run({"xdotool", "mousemove", "--sync", std::to_string(box->x + box->width / 2),
                     std::to_string(box->y + box->height / 2), "click", "1"});
}

}  // namespace parlune::e2e
