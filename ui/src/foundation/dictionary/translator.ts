// Shows an Indonesian source text in the interface language.
import type { Locale } from "../client/records";
import { currentLocale, localeStore } from "../i18n/locale-store";
import { useStore } from "../store/use-store";
import { dictionary } from "./dictionary";

/** Texts looked up without an entry; kept in tests only, the build drops it. */
export const translatorMisses = new Set<string>();

export function translateSource(text: string, locale: Locale = currentLocale(), table: ReadonlyMap<string, string> = dictionary): string {
  if (locale === "en-US") {
    const english = table.get(text);
    if (english === undefined && import.meta.env.MODE === "test") translatorMisses.add(text);
    return english ?? text;
  }
  return text.replace(/(?<![\p{L}\p{N}_])Interview(?![\p{L}\p{N}_])/gu, "Wawancara").replace(/(?<![\p{L}\p{N}_])interview(?![\p{L}\p{N}_])/gu, "wawancara");
}

/** The translator bound to the current language; the calling component redraws when it changes. */
export function useTranslator(): (text: string) => string {
  const locale = useStore(localeStore, (s) => s.locale);
  return (text) => translateSource(text, locale);
}
