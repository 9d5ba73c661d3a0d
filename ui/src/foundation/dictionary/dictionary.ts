// The page text dictionary: Indonesian source text -> English text. The
// core's Indonesian texts come first, so a page's own English wins.
import { messageRows } from "../i18n/message-table";
import { platformWordTexts } from "../platform/platform-words";
import { coreIndonesianTexts } from "./core-texts";
import { sharedTexts } from "./shared-texts";

/**
 * Later maps override earlier ones; then every Indonesian message-table text
 * that is not a key yet maps to the English text of the same id.
 */
export function buildDictionary(maps: readonly Record<string, string>[]): ReadonlyMap<string, string> {
  const dictionary = new Map<string, string>();
  for (const map of maps) {
    for (const [id, en] of Object.entries(map)) dictionary.set(id, en);
  }
  for (const [, en, idText] of messageRows) {
    if (!dictionary.has(idText)) dictionary.set(idText, en);
  }
  return dictionary;
}

/** The pages install their maps, in override order, before they render. */
export let dictionary: ReadonlyMap<string, string> = buildDictionary([coreIndonesianTexts, platformWordTexts, sharedTexts]);

export function installTexts(maps: readonly Record<string, string>[]): void {
  dictionary = buildDictionary([coreIndonesianTexts, platformWordTexts, sharedTexts, ...maps]);
}
