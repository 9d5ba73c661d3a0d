// Finds the desktop program's bridge before any page script runs: the desktop
// windows inject one of their own, the test host marks the page with its IPC
// endpoint.
import { currentBridge, installBridge, type Bridge } from "./bridge";
import { createHttpBridge, type IpcConfig } from "./http-bridge";

declare global {
  interface Window {
    __PARLUNE_BRIDGE__?: Bridge;
    __PARLUNE_IPC__?: IpcConfig;
  }
}

if (typeof window !== "undefined" && window.__PARLUNE_BRIDGE__) {
  installBridge(window.__PARLUNE_BRIDGE__);
} else if (typeof window !== "undefined" && window.__PARLUNE_IPC__) {
  installBridge(createHttpBridge(window.__PARLUNE_IPC__));
}

/** True inside the desktop program's page windows, false in a plain browser. */
export function insideDesktop(): boolean {
  return currentBridge() !== null;
}
