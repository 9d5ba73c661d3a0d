// The command client: every page script reaches the core through here.
import { currentBridge } from "../bridge/bridge";
import { insideDesktop } from "../bridge/desktop";
import { outsideDesktopMessage } from "./outside-desktop";
import { isTrackedSave, trackSave } from "./save-tracker";

export type Args = Record<string, unknown>;

/** The framework's command call, without the inside-desktop test or save tracking. */
export function frameworkInvoke<T = unknown>(command: string, args: Args = {}): Promise<T> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(new Error(outsideDesktopMessage));
  return bridge.invoke(command, args) as Promise<T>;
}

/** Calls one command; no queueing, de-duplication, retry or timeout. */
export function invoke<T = unknown>(command: string, args: Args = {}): Promise<T> {
  if (!insideDesktop()) return Promise.reject(new Error(outsideDesktopMessage));
  if (isTrackedSave(command)) return trackSave(command, () => frameworkInvoke<T>(command, args));
  return frameworkInvoke<T>(command, args);
}
