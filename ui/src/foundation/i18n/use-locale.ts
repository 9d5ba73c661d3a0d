// The locale hook: a view using it redraws whenever the language changes.
import type { Locale } from "../client/records";
import { useStore } from "../store/use-store";
import { localeStore } from "./locale-store";
import { t, tError, type Placeholders } from "./translate";

export function useLocale() {
  const locale = useStore(localeStore, (s) => s.locale);
  const setLocale = useStore(localeStore, (s) => s.setLocale);
  return {
    locale,
    setLocale,
    t: (id: string, values?: Placeholders) => t(id, values, locale),
    tError: (id: string, fallback?: string) => tError(id, fallback, locale),
  };
}

/** Picks the text of the current language for texts a view carries in both languages. */
export const pick = (locale: Locale, id: string, en: string): string => (locale === "id-ID" ? id : en);
