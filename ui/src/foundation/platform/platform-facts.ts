// What the program says about the platform, read from the bridge at boot: the
// column of the platform words the texts take, and whether this desktop can
// keep a window out of screen capture.
import { currentBridge, type BridgePlatform } from "../bridge/bridge";

export type PlatformWordsColumn = "windows" | "linux";

export interface PlatformFacts {
  words: PlatformWordsColumn;
  captureProtection: boolean;
}

// A bridge that does not say claims no protection.
const unknown: PlatformFacts = { words: "linux", captureProtection: false };

// The bridge's own facts; the desktop and the test host also leave them on the
// page's global object, for tables read before the bridge is installed.
function bridgeFacts(): BridgePlatform | undefined {
  if (currentBridge()) return currentBridge()?.platform;
  if (typeof window === "undefined") return undefined;
  const global = window as { __PARLUNE_BRIDGE__?: { platform?: BridgePlatform }; __PARLUNE_IPC__?: { platform?: BridgePlatform } };
  return global.__PARLUNE_BRIDGE__?.platform ?? global.__PARLUNE_IPC__?.platform;
}

export function platformFacts(): PlatformFacts {
  const facts = bridgeFacts();
  return {
    words: facts?.words === "windows" ? "windows" : unknown.words,
    captureProtection: facts?.captureProtection === true,
  };
}

/** Names the platform on the document's root (`data-platform`), where the page styles keep what differs by platform. */
export function markDocumentPlatform(): void {
  document.documentElement.dataset.platform = platformFacts().words;
}

/** Whether the stealth switches can do anything here; false outside the desktop program too. */
export function captureProtectionAvailable(): boolean {
  return platformFacts().captureProtection;
}

/** The one reason every stealth switch gives where the desktop has no capture protection. */
export const noCaptureProtectionReason = "Tidak tersedia di desktop ini: berbagi layar dan rekaman tetap menampilkan jendela ini.";
