// Finds the desktop program's bridge: the program marks the page's global
// object with its IPC endpoint before any page script runs.
import { currentBridge, installBridge } from "./bridge";
import { createHttpBridge, type IpcConfig } from "./http-bridge";

declare global {
  interface Window {
    __PARLUNE_IPC__?: IpcConfig;
  }
}

if (typeof window !== "undefined" && window.__PARLUNE_IPC__) {
  installBridge(createHttpBridge(window.__PARLUNE_IPC__));
}

/** True inside the desktop program's page windows, false in a plain browser. */
export function insideDesktop(): boolean {
  return currentBridge() !== null;
}
