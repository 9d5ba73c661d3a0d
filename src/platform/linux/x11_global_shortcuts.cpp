/*
 * Grabs key combinations on the X11 root window and reports their presses and releases to one
 * handler. Registering turns a key name into a keycode, grabs it and records it in grabs_; a GDK
 * filter passes raw key events to on_key(), which looks them up there. Changes to the grabs run
 * through run_on_ui, while mutex_ guards grabs_ and handler_. The lock is never held during an X
 * call or while the handler runs.
 */
#include "platform/linux/x11_global_shortcuts.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace parlune::platform::linux_desktop {
namespace {

// The modifiers that count in a comparison; lock keys and mouse buttons in an event's state are
// masked out.
constexpr unsigned kModifierMask = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
// Caps Lock and Num Lock must not keep a shortcut from firing.
constexpr std::array<unsigned, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Relies on keysyms of letters, digits and function keys being consecutive: "KeyC" is XK_a + 2,
// which is XK_c, and "Digit7" is XK_0 + 7. An unknown name gives NoSymbol.
KeySym keysym_of(const std::string& key) {
  if (key.size() == 4 && key.starts_with("Key")) return XK_a + (key[3] - 'A');
  if (key.size() == 6 && key.starts_with("Digit")) return XK_0 + (key[5] - '0');
  if (key.size() >= 2 && key[0] == 'F' && std::isdigit(static_cast<unsigned char>(key[1]))) {
    // "F12" parses as 12 and gives XK_F1 + 11, which is XK_F12.
    return XK_F1 + (std::stoi(key.substr(1)) - 1);
  }
  static const std::array<std::pair<const char*, KeySym>, 24> kNamed{{
      {"Space", XK_space},
      {"PageUp", XK_Prior},
      {"PageDown", XK_Next},
      {"ArrowUp", XK_Up},
      {"ArrowDown", XK_Down},
      {"ArrowLeft", XK_Left},
      {"ArrowRight", XK_Right},
      {"Enter", XK_Return},
      {"Tab", XK_Tab},
      {"Escape", XK_Escape},
      {"Backspace", XK_BackSpace},
      {"Delete", XK_Delete},
      {"Insert", XK_Insert},
      {"Home", XK_Home},
      {"End", XK_End},
      {"BracketRight", XK_bracketright},
      {"BracketLeft", XK_bracketleft},
      {"Equal", XK_equal},
      {"Minus", XK_minus},
      {"Comma", XK_comma},
      {"Period", XK_period},
      {"Slash", XK_slash},
      {"Backslash", XK_backslash},
      {"Semicolon", XK_semicolon},
  }};
  for (const auto& [name, sym] : kNamed) {
    if (key == name) return sym;
  }
  if (key == "Quote") return XK_apostrophe;
  if (key == "Backquote") return XK_grave;
  return NoSymbol;
}

// Control with Shift gives 4 | 1 = 5. Bits other than the four known ones are dropped.
unsigned x11_modifiers(std::uint32_t modifiers) {
  unsigned mask = 0;
  if (modifiers & kShift) mask |= ShiftMask;
  if (modifiers & kControl) mask |= ControlMask;
  if (modifiers & kAlt) mask |= Mod1Mask;
  if (modifiers & kSuper) mask |= Mod4Mask;
  return mask;
}

GdkFilterReturn key_filter(GdkXEvent* native, GdkEvent*, gpointer self) {
  auto* event = static_cast<XEvent*>(native);
  if (event->type == KeyPress || event->type == KeyRelease) {
    static_cast<X11GlobalShortcuts*>(self)->on_key(event->type == KeyPress, event->xkey.keycode, event->xkey.state);
  }
  // The event is only observed: GDK goes on to handle it as usual.
  return GDK_FILTER_CONTINUE;
}

Display* x_display() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

// A grab matches its exact modifiers, so each lock variant was grabbed separately and needs its
// own ungrab.
void ungrab(Display* display, unsigned keycode, unsigned modifiers) {
  const Window root = DefaultRootWindow(display);
  for (unsigned lock : kLockVariants) XUngrabKey(display, static_cast<int>(keycode), modifiers | lock, root);
}

}  // namespace

X11GlobalShortcuts::X11GlobalShortcuts(rt::UiDispatch& ui) : ui_(ui) {}

X11GlobalShortcuts::~X11GlobalShortcuts() {
  // GDK finds the filter by function and data together, so both must equal those given when it was
  // added.
  if (filter_installed_) gdk_window_remove_filter(nullptr, key_filter, this);
}

void X11GlobalShortcuts::set_handler(ShortcutHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

Result<void, std::string> X11GlobalShortcuts::register_shortcut(const Shortcut& shortcut) {
  return rt::run_on_ui(ui_, [&]() -> Result<void, std::string> {
    if (is_registered(shortcut)) return unexpected(std::string("the shortcut is registered already"));
    GdkDisplay* gdk_display = gdk_display_get_default();
    // Checked before x_display(), whose macro is valid only for an X11 display; under Wayland the
    // call ends here.
    if (!GDK_IS_X11_DISPLAY(gdk_display)) return unexpected(std::string("global shortcuts need an X11 display"));
    Display* display = x_display();
    const KeySym sym = keysym_of(shortcut.key);
    // Grabs work on physical keys, so the symbol is looked up in the current layout; 0 means no
    // key produces it.
    const KeyCode keycode = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
    if (keycode == 0) return unexpected("the key " + shortcut.key + " is not on this keyboard");
    if (!filter_installed_) {
      // Without this, auto-repeat sends a release before each repeated press, and a held key would
      // look like many separate strokes to on_key().
      XkbSetDetectableAutoRepeat(display, True, nullptr);
      gdk_window_add_filter(nullptr, key_filter, this);
      filter_installed_ = true;
    }
    const unsigned modifiers = x11_modifiers(shortcut.modifiers);
    const Window root = DefaultRootWindow(display);
    // X errors arrive later than the request that caused them. The trap catches them instead of
    // letting GDK end the program, and XSync waits until the server has handled all four grabs.
    gdk_x11_display_error_trap_push(gdk_display);
    for (unsigned lock : kLockVariants) {
      XGrabKey(display, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    }
    XSync(display, False);
    const int error = gdk_x11_display_error_trap_pop(gdk_display);
    if (error != 0) {
      // Some of the four variants may have been granted before one failed, so all are released.
      // Errors of this cleanup do not matter.
      gdk_x11_display_error_trap_push(gdk_display);
      ungrab(display, keycode, modifiers);
      gdk_x11_display_error_trap_pop_ignored(gdk_display);
      // X answers BadAccess when another client already grabbed the same key and modifiers.
      if (error == BadAccess) return unexpected(std::string("the combination is already held by another program"));
      return unexpected("the combination could not be grabbed (X error " + std::to_string(error) + ")");
    }
    std::lock_guard lock(mutex_);
    // Recorded only after the grab succeeded, so each entry in grabs_ stands for a complete set of
    // variants.
    grabs_.push_back(Grab{shortcut, keycode, modifiers, false});
    return {};
  });
}

Result<void, std::string> X11GlobalShortcuts::unregister_shortcut(const Shortcut& shortcut) {
  return rt::run_on_ui(ui_, [&]() -> Result<void, std::string> {
    Grab grab;
    {
      std::lock_guard lock(mutex_);
      auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.shortcut == shortcut; });
      if (it == grabs_.end()) return unexpected(std::string("the shortcut is not registered"));
      // The entry leaves the list before the key is released, so on_key() stops reporting it at
      // once; the copy keeps the keycode and modifiers for the ungrab.
      grab = *it;
      grabs_.erase(it);
    }
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    ungrab(x_display(), grab.keycode, grab.modifiers);
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    return {};
  });
}

Result<void, std::string> X11GlobalShortcuts::unregister_all() {
  return rt::run_on_ui(ui_, [&]() -> Result<void, std::string> {
    std::vector<Grab> grabs;
    {
      std::lock_guard lock(mutex_);
      // The swap empties the shared list in one step, and the X calls then work on the local one
      // without the lock.
      grabs.swap(grabs_);
    }
    GdkDisplay* gdk_display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk_display);
    for (const auto& grab : grabs) ungrab(x_display(), grab.keycode, grab.modifiers);
    gdk_x11_display_error_trap_pop_ignored(gdk_display);
    return {};
  });
}

bool X11GlobalShortcuts::is_registered(const Shortcut& shortcut) {
  std::lock_guard lock(mutex_);
  return std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.shortcut == shortcut; });
}

void X11GlobalShortcuts::on_key(bool pressed, unsigned keycode, unsigned state) {
  std::optional<Shortcut> fired;
  ShortcutHandler handler;
  {
    std::lock_guard lock(mutex_);
    for (auto& grab : grabs_) {
      // The keycode alone selects candidates, as several shortcuts may share a key with different
      // modifiers.
      if (grab.keycode != keycode) continue;
      if (pressed) {
        // A held key repeats its press; it counts once.
        if ((state & kModifierMask) != grab.modifiers || grab.down) continue;
        // Remembers the press so that repeats are ignored and the matching release can be
        // recognised. Control+Shift with Num Lock arrives as 21; masked with 77 it is 5, equal to
        // the stored modifiers.
        grab.down = true;
      } else {
        // Modifiers are often let go first: a release matches on the key alone.
        if (!grab.down) continue;
        grab.down = false;
      }
      fired = grab.shortcut;
      break;
    }
    // Copied under the lock and called after it, so the handler may itself register or remove
    // shortcuts, and set_handler() can replace it meanwhile.
    handler = handler_;
  }
  if (fired && handler) handler(*fired, pressed ? ShortcutState::Pressed : ShortcutState::Released);
}

}  // namespace parlune::platform::linux_desktop
