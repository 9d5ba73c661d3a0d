/*
 * Builds the JavaScript that forms a page's side of the bridge. Requests leave through post, which
 * adds the secret, sends the message to the handler and unpacks the JSON reply: ok and bytes
 * resolve the promise, error and rejection throw. What the core sends by itself arrives as JSON
 * text in receive, which passes events to the listeners under their name and channel messages to
 * the callback under their id. Window operations take the same way as other commands, with the
 * prefix plugin:window| before their name.
 */
#include "platform/linux/bridge_script.h"

#include <nlohmann/json.hpp>

namespace parlune::platform::linux_desktop {
namespace {

// The body of the script's function; LABEL, SECRET and PLATFORM are its constants.
constexpr std::string_view kScript = R"js(
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.parlune;
  if (!handler) return;
  const listeners = new Map();
  const callbacks = new Map();
  let nextEventId = 0;
  let nextCallbackId = 1;
  // Taken now, before page script could replace them.
  const { create, defineProperty, keys } = Object;
  const postMessage = handler.postMessage.bind(handler);

  // Own properties on an object without a prototype: no setter page script
  // puts on Object.prototype ever sees the message holding the secret.
  function sealed(message) {
    const out = create(null);
    defineProperty(out, "secret", { value: SECRET, enumerable: true });
    for (const key of keys(message)) defineProperty(out, key, { value: message[key], enumerable: true });
    return out;
  }

  function post(message) {
    return postMessage(sealed(message)).then((reply) => {
      const answer = JSON.parse(reply);
      if ("ok" in answer) return answer.ok;
      if ("bytes" in answer) return Uint8Array.from(atob(answer.bytes), (c) => c.charCodeAt(0)).buffer;
      if ("error" in answer) throw answer.error;
      throw answer.rejection;
    });
  }

  function invoke(command, args) {
    return post({ kind: "invoke", command: String(command), args: JSON.stringify(args === undefined ? {} : args) });
  }

  function subscribe(event, handle, target) {
    const entry = { handle, target };
    let set = listeners.get(event);
    if (!set) listeners.set(event, (set = new Set()));
    set.add(entry);
    return () => {
      set.delete(entry);
      if (set.size === 0 && listeners.get(event) === set) listeners.delete(event);
    };
  }

  function deliverEvent(name, payload, target) {
    const event = { event: name, id: nextEventId++, payload };
    for (const entry of [...(listeners.get(name) || [])]) {
      if (entry.target !== undefined && target !== null && entry.target !== target) continue;
      if (entry.target !== undefined && target === null && entry.target !== LABEL) continue;
      try {
        entry.handle(event);
      } catch (error) {
        setTimeout(() => { throw error; });
      }
    }
  }

  function receive(text) {
    const message = JSON.parse(text);
    if (message.kind === "event") {
      deliverEvent(message.event, message.payload, message.target);
    } else if (message.kind === "channel") {
      const callback = callbacks.get(message.id);
      if (callback) callback(message.end ? { index: message.index, end: true } : { index: message.index, message: message.message });
    }
  }

  const windowOp = (op, args) => invoke("plugin:window|" + op, args || {});
  const windowEvent = (name, handle) => Promise.resolve(subscribe("window:" + name, (event) => handle(event.payload)));

  const bridge = Object.freeze({
    invoke,
    platform: Object.freeze(PLATFORM),
    listen: (event, handle, target) => Promise.resolve(subscribe(String(event), handle, target)),
    registerCallback(handle) {
      const id = nextCallbackId++;
      callbacks.set(String(id), handle);
      return id;
    },
    unregisterCallback(id) {
      callbacks.delete(String(id));
    },
    window: Object.freeze({
      label: LABEL,
      setFocus: () => windowOp("set_focus").then(() => undefined),
      currentMonitor: () => windowOp("current_monitor"),
      outerPosition: () => windowOp("outer_position"),
      scaleFactor: () => windowOp("scale_factor"),
      setSize: (size) => windowOp("set_size", { size }).then(() => undefined),
      setPosition: (position) => windowOp("set_position", { position }).then(() => undefined),
      startDragging: () => windowOp("start_dragging").then(() => undefined),
      startResizeDragging: (direction) => windowOp("start_resize_dragging", { direction }).then(() => undefined),
      onMoved: (handle) => windowEvent("moved", handle),
      onResized: (handle) => windowEvent("resized", handle),
      onDragDrop: (handle) => windowEvent("drag-drop", handle),
    }),
  });

  Object.defineProperty(window, "__PARLUNE_BRIDGE__", { value: bridge, writable: false, configurable: false });
  Object.defineProperty(window, "__PARLUNE_RECEIVE__", { value: receive, writable: false, configurable: false });
  // The engine's speech voices (Flite) run on this computer though they report otherwise.
  Object.defineProperty(window, "__PARLUNE_IPC__", { value: Object.freeze({ onDeviceVoices: true }), writable: false, configurable: false });
)js";

}  // namespace

// Without the message handler the script returns early and defines no bridge. A listener with a
// target hears events for that target, and untargeted (null) ones only if its target is this
// window's label; a listener without a target hears them regardless. Delivery walks a copy of the
// set, so handlers may unsubscribe meanwhile, and rethrows a handler's exception from a timer so
// that the next listener still gets the event. Callback id 1 is stored under the string "1", so
// channel messages must carry their id as a string.
std::string bridge_script(std::string_view window_label, std::string_view secret,
                          const nlohmann::ordered_json& platform) {
  // dump writes each value as a quoted and escaped literal: the label main becomes "main", and a
  // quote or backslash inside a value cannot end the constant early. It throws on text that is not
  // valid UTF-8. The constants precede kScript, whose code reads them, and the enclosing function
  // keeps them out of the page's global scope. The strict mode directive counts only as the
  // function's first statement.
  return "(() => {\n  \"use strict\";\n  const LABEL = " + nlohmann::json(std::string(window_label)).dump() +
         ";\n  const SECRET = " + nlohmann::json(std::string(secret)).dump() +
         ";\n  const PLATFORM = " + platform.dump() + ";\n" + std::string(kScript) + "})();\n";
}

}  // namespace parlune::platform::linux_desktop
