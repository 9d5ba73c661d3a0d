/*
 * Searches the X window tree for viewable windows by title and returns their ids as decimal text.
 * Each search opens its own connection, walks down from the first screen's root level by level,
 * and sends requests in batches to save round trips. The waiting variant repeats whole searches
 * until one finds something or time runs out.
 */
#include "support/x_windows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace parlune::test {
namespace {

// XCB allocates replies with malloc, so they must be released with free, not delete.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using Owned = std::unique_ptr<Reply, FreeReply>;

// A reply, or none when the request failed (the window is gone); the error
// is taken here so that it never reaches the event queue.
template <typename Reply, typename Cookie>
Owned<Reply> reply_of(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), xcb_connection_t* c,
                      Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  Owned<Reply> answer(read(c, cookie, &error));
  std::free(error);
  return answer;
}

// The 0 lets the server create an atom that does not exist yet, so XCB_ATOM_NONE comes back only
// when the request itself failed.
xcb_atom_t atom_named(xcb_connection_t* c, std::string_view name) {
  const auto answer =
      reply_of(xcb_intern_atom_reply, c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
  return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string text_of(const Owned<xcb_get_property_reply_t>& property) {
  // The server answers with type None when the window lacks the property; that counts as an empty
  // title, the same as a failed request.
  if (!property || property->type == XCB_ATOM_NONE) return {};
  // The value is not null-terminated, so its length in bytes is passed along.
  return {static_cast<const char*>(xcb_get_property_value(property.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(property.get()))};
}

// An empty wanted text matches every title with Start and Part, but only untitled windows with
// Whole.
bool title_matches(std::string_view title, std::string_view wanted, TitleMatch match) {
  switch (match) {
    case TitleMatch::Whole: return title == wanted;
    case TitleMatch::Start: return title.starts_with(wanted);
    case TitleMatch::Part: return title.find(wanted) != std::string_view::npos;
  }
  return false;
}

}  // namespace

std::vector<std::string> visible_windows(std::string_view title, TitleMatch match) {
  std::vector<std::string> found;
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                &xcb_disconnect);
  xcb_connection_t* c = connection.get();
  // xcb_connect returns a connection object even on failure, so the error is asked for here, and
  // the pointer's deleter still disconnects it.
  if (xcb_connection_has_error(c)) return found;
  const xcb_atom_t net_name = atom_named(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = atom_named(c, "UTF8_STRING");
  constexpr std::uint32_t kTitleWords = 1024;

  // One level of the window tree at a time, every request of a level sent
  // before its answers are read.
  std::vector<xcb_window_t> level{xcb_setup_roots_iterator(xcb_get_setup(c)).data->root};
  while (!level.empty()) {
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const auto window : level) trees.push_back(xcb_query_tree(c, window));
    std::vector<xcb_window_t> children;
    for (const auto cookie : trees) {
      // A window destroyed since it was listed gives no reply and is skipped, along with its
      // subtree.
      if (const auto tree = reply_of(xcb_query_tree_reply, c, cookie)) {
        const auto* first = xcb_query_tree_children(tree.get());
        children.insert(children.end(), first, first + xcb_query_tree_children_length(tree.get()));
      }
    }
    struct Asked {
      xcb_get_window_attributes_cookie_t attributes;
      xcb_get_property_cookie_t net_title;
      xcb_get_property_cookie_t title;
    };
    std::vector<Asked> asked;
    for (const auto window : children) {
      // The length is counted in four-byte units, so 1024 allows 4096 bytes of title; anything
      // beyond that is cut off before matching.
      asked.push_back({xcb_get_window_attributes(c, window),
                       xcb_get_property(c, 0, window, net_name, utf8, 0, kTitleWords),
                       xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, kTitleWords)});
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      const auto attributes = reply_of(xcb_get_window_attributes_reply, c, asked[i].attributes);
      std::string name = text_of(reply_of(xcb_get_property_reply, c, asked[i].net_title));
      // Read even when the first title suffices, so that no reply is left waiting in the
      // connection.
      const std::string plain = text_of(reply_of(xcb_get_property_reply, c, asked[i].title));
      // Falls back to WM_NAME for windows that set no UTF-8 title.
      if (name.empty()) name = plain;
      // Viewable means the window and all its ancestors are mapped; one that is mapped inside an
      // unmapped parent does not count. It may still be covered by others.
      if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && title_matches(name, title, match)) {
        found.push_back(std::to_string(children[i]));
      }
    }
    // Children are searched whether or not they matched, so nested windows are found too. The loop
    // ends at a level without children.
    level = std::move(children);
  }
  return found;
}

std::vector<std::string> wait_for_visible_windows(std::string_view title, TitleMatch match,
                                                  std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto found = visible_windows(title, match);
    // The clock is checked after a search, so even a zero limit searches once. The result is empty
    // only when the limit passed without a match.
    if (!found.empty() || std::chrono::steady_clock::now() >= deadline) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace parlune::test
