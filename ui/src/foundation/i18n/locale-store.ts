// The interface language: read at load, followed across windows, changed by the
// settings page, and named to the core, whose own texts follow it.
import { insideDesktop } from "../bridge/desktop";
import { setInterfaceLocale } from "../client/commands";
import type { Locale } from "../client/records";
import { createStore } from "../store/store";
import { onStorageChange, readRaw, writeRaw } from "../storage";

export const localeKey = "mirtoai_locale";

export function isLocale(value: unknown): value is Locale {
  return value === "en-US" || value === "id-ID";
}

export interface LocaleState {
  locale: Locale;
  setLocale(tag: Locale): void;
}

/** The tray, the core's dialogs and its notifications speak the page's language. */
export function announceLocale(tag: Locale): void {
  if (insideDesktop()) setInterfaceLocale(tag).catch(() => {});
}

function apply(tag: Locale): void {
  document.documentElement.lang = tag;
  localeStore.setState({ locale: tag });
  announceLocale(tag);
}

const stored = readRaw(localeKey);

export const localeStore = createStore<LocaleState>({
  locale: isLocale(stored) ? stored : "en-US",
  setLocale(tag) {
    writeRaw(localeKey, tag);
    apply(tag);
  },
});

document.documentElement.lang = localeStore.getState().locale;

onStorageChange((key, value) => {
  if (key === localeKey && isLocale(value)) apply(value);
});

export const currentLocale = (): Locale => localeStore.getState().locale;
