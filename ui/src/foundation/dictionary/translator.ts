// Shows an Indonesian source text in the interface language.
import type { Locale } from "../client/records";
import { currentLocale, localeStore } from "../i18n/locale-store";
import { useStore } from "../store/use-store";
import { coreEnglishTexts, coreIndonesianTexts } from "./core-texts";
import { dictionary } from "./dictionary";

/** Texts looked up without an entry; kept in tests only, the build drops it. */
export const translatorMisses = new Set<string>();

export function translateSource(text: string, locale: Locale = currentLocale(), table: ReadonlyMap<string, string> = dictionary): string {
  if (locale === "en-US") {
    const english = table.get(text);
    if (english === undefined && import.meta.env.MODE === "test") translatorMisses.add(text);
    return english ?? text;
  }
  // The core writes a few texts in English only; an Indonesian page shows them in Indonesian.
  return (coreEnglishTexts[text] ?? text).replace(/(?<![\p{L}\p{N}_])Interview(?![\p{L}\p{N}_])/gu, "Wawancara").replace(/(?<![\p{L}\p{N}_])interview(?![\p{L}\p{N}_])/gu, "wawancara");
}

/** A text the core wrote, in the page's language; a text without an entry stands as written. */
export function translateCoreText(text: string, locale: Locale = currentLocale()): string {
  const english = locale === "en-US";
  const known = english ? dictionary.has(text) : text in coreEnglishTexts;
  return (known ? undefined : filledCoreText(text, english ? coreIndonesianTexts : coreEnglishTexts))
    ?? (english ? (dictionary.get(text) ?? text) : translateSource(text, locale));
}

// The core fills a few sentences with values ("{}" slots). A value that is a core
// text of its own ("dihapus") follows the page's language; a number or a file name stands.
function filledCoreText(text: string, table: Record<string, string>): string | undefined {
  for (const { pattern, target } of slottedEntries(table)) {
    const values = pattern.exec(text)?.slice(1);
    if (!values) continue;
    let slot = 0;
    return target.replace(/\{\}/g, () => {
      const value = values[slot++] ?? "";
      return table[value] ?? value;
    });
  }
  return undefined;
}

// The few slotted entries of each table with their patterns, made on first use.
const slottedByTable = new Map<Record<string, string>, { pattern: RegExp; target: string }[]>();

function slottedEntries(table: Record<string, string>): { pattern: RegExp; target: string }[] {
  let entries = slottedByTable.get(table);
  if (!entries) {
    entries = Object.entries(table)
      .filter(([source]) => source.includes("{}"))
      .map(([source, target]) => ({ pattern: slotPattern(source), target }));
    slottedByTable.set(table, entries);
  }
  return entries;
}

function slotPattern(template: string): RegExp {
  const escape = (piece: string) => piece.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  return new RegExp(`^${template.split("{}").map(escape).join("(.*?)")}$`, "s");
}

/** The translator bound to the current language; the calling component redraws when it changes. */
export function useTranslator(): (text: string) => string {
  const locale = useStore(localeStore, (s) => s.locale);
  return (text) => translateSource(text, locale);
}
