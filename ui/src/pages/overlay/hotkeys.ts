// The overlay's map of shortcut actions to their key combinations, for the
// hints and the status line; the newest answer of hotkeys_get wins.
import { hotkeysGet } from "../../foundation/client/commands";
import { createStore } from "../../foundation/store/store";

export const hotkeyMap = createStore<Record<string, string>>({});

let latest = 0;

export function hotkeysFrom(answer: unknown): Record<string, string> {
  const { bindings, conflicts } = (answer ?? {}) as { bindings?: unknown; conflicts?: unknown };
  const conflicted = new Set(Array.isArray(conflicts) ? conflicts.map((c) => (c as { action?: unknown })?.action) : []);
  const map: Record<string, string> = {};
  for (const binding of Array.isArray(bindings) ? bindings : []) {
    const { action, combo } = (binding ?? {}) as { action?: unknown; combo?: unknown };
    if (typeof action === "string" && typeof combo === "string" && combo.trim() !== "" && !conflicted.has(action)) map[action] = combo;
  }
  return map;
}

export async function reloadHotkeys(): Promise<void> {
  const request = ++latest;
  let map: Record<string, string> = {};
  try {
    map = hotkeysFrom(await hotkeysGet());
  } catch {
    // No hints without the bindings.
  }
  if (request === latest) hotkeyMap.setState(map, true);
}
