// Adopts the installer's language on first use and once after each new
// installation; afterwards the user's own choice stays. Either way the core
// then knows the language the page shows.
import { insideDesktop } from "../bridge/desktop";
import { installationLocale, installationMarker } from "../client/commands";
import { readRaw, writeRaw } from "../storage";
import { announceLocale, isLocale, localeKey, localeStore } from "./locale-store";

export const installerSeenKey = "parlune_installer_seen";

let run: Promise<void> | null = null;

async function syncOnce(): Promise<void> {
  if (!insideDesktop()) return;
  const [locale, marker] = await Promise.all([installationLocale(), installationMarker()]);
  const seen = readRaw(installerSeenKey);
  if ((marker !== "" && marker !== seen) || !isLocale(readRaw(localeKey))) {
    localeStore.getState().setLocale(locale === "id-ID" ? "id-ID" : "en-US");
  } else {
    // The page's boot: the core learns the language the page shows.
    announceLocale(localeStore.getState().locale);
  }
  if (marker !== "") writeRaw(installerSeenKey, marker);
}

/** Runs once per page; later callers share the run, and a failed run is tried again next time. */
export function syncInstallerLocale(): Promise<void> {
  if (!run) {
    run = syncOnce().catch((error: unknown) => {
      run = null;
      throw error;
    });
  }
  return run;
}
