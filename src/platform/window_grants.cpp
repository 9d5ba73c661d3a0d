/*
 * Decides from one fixed table whether a window, known by its label, may run a framework
 * operation, and words the refusal. The lookup compares the full operation string, prefix
 * included, and whatever has no row is denied.
 */
#include "platform/window_grants.h"

#include <algorithm>
#include <array>

namespace parlune::platform {
namespace {

// One row of the table: an operation and a flag for each window label that can hold a grant.
struct Grant {
  std::string_view operation;
  bool overlay;
  bool settings;
  bool practice;
};

// Window queries for every window; show, hide, move and resize for the
// overlay and settings windows; pointer drags for the overlay only.
constexpr std::array<Grant, 12> kGrants{{
    {"plugin:window|current_monitor", true, true, true},
    {"plugin:window|primary_monitor", true, true, true},
    {"plugin:window|outer_position", true, true, true},
    {"plugin:window|inner_size", true, true, true},
    {"plugin:window|scale_factor", true, true, true},
    {"plugin:window|is_visible", true, true, true},
    {"plugin:window|show", true, true, false},
    {"plugin:window|hide", true, true, false},
    {"plugin:window|set_position", true, true, false},
    {"plugin:window|set_size", true, true, false},
    {"plugin:window|start_dragging", true, false, false},
    {"plugin:window|start_resize_dragging", true, false, false},
}};

// A label other than these three matches no clause and gets nothing, so a new window needs both a
// flag in Grant and a clause here.
bool granted(const Grant& grant, std::string_view label) {
  return (label == "overlay" && grant.overlay) || (label == "settings" && grant.settings) ||
         (label == "practice" && grant.practice);
}

}  // namespace

// The first row with the name decides, so a second row for the same operation would have no
// effect.
bool framework_operation_granted(std::string_view window_label, std::string_view operation) {
  for (const auto& grant : kGrants) {
    if (grant.operation == operation) return granted(grant, window_label);
  }
  return false;
}

std::string acl_refusal(std::string_view operation) {
  return "Command " + std::string(operation) + " not allowed by ACL";
}

}  // namespace parlune::platform
