// The texts that name the platform's own parts, from the table the core shares:
// one column per platform, each text in both languages.
import type { Locale } from "../client/records";
import table from "./platform-words.json";
import { platformFacts, type PlatformWordsColumn } from "./platform-facts";

export type PlatformWord = keyof typeof table;
type Pair = { id: string; en: string };

const column = (word: PlatformWord, of: PlatformWordsColumn): Pair => (table[word] as Record<PlatformWordsColumn, Pair>)[of];

/** The Indonesian source text of the word on this platform; the translator gives its English. */
export function platformText(word: PlatformWord): string {
  return column(word, platformFacts().words).id;
}

/** The word on this platform in the given language. */
export function platformTextIn(word: PlatformWord, locale: Locale): string {
  const pair = column(word, platformFacts().words);
  return locale === "id-ID" ? pair.id : pair.en;
}

/** Every column's Indonesian text with its English, for the page dictionary. */
export const platformWordTexts: Record<string, string> = Object.fromEntries(
  Object.values(table).flatMap((columns) => Object.values(columns as Record<string, Pair>).map((pair) => [pair.id, pair.en])),
);
