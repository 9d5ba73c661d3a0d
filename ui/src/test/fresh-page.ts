// Loads the page modules anew, as a page load does, with the given bridge and storage.
import { vi } from "vitest";
import type { Bridge } from "../foundation/bridge/bridge";

export async function freshPage(bridge: Bridge | null, storage: Record<string, string> = {}): Promise<void> {
  vi.resetModules();
  localStorage.clear();
  for (const [key, value] of Object.entries(storage)) localStorage.setItem(key, value);
  const { installBridge } = await import("../foundation/bridge/bridge");
  installBridge(bridge);
}

/** What another window's change of local storage looks like to this page. */
export function storageChangedElsewhere(key: string, value: string | null): void {
  if (value === null) localStorage.removeItem(key);
  else localStorage.setItem(key, value);
  window.dispatchEvent(new StorageEvent("storage", { key, newValue: value }));
}
