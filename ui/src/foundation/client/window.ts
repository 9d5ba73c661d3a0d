// The window operations the pages use, told by role.
import { currentBridge } from "../bridge/bridge";
import type { WindowBridge, WindowLabel } from "../bridge/bridge";
import { outsideDesktopMessage } from "./outside-desktop";

export function currentWindow(): WindowBridge {
  const bridge = currentBridge();
  if (!bridge) throw new Error(outsideDesktopMessage);
  return bridge.window;
}

/** The current window's label, or null outside the desktop program. */
export function windowLabel(): WindowLabel | null {
  return currentBridge()?.window.label ?? null;
}
