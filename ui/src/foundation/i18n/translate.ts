// Texts by message id: `t` for interface texts, `tError` for error ids.
import type { Locale } from "../client/records";
import { genericErrorRows } from "./generic-error-texts";
import { currentLocale, isLocale } from "./locale-store";
import { messageRows, type MessageRow } from "./message-table";

function tables(rows: readonly MessageRow[]): Record<Locale, Map<string, string>> {
  return {
    "en-US": new Map(rows.map(([id, en]) => [id, en])),
    "id-ID": new Map(rows.map(([id, , idText]) => [id, idText])),
  };
}

export const messages = tables(messageRows);
const genericErrors = tables(genericErrorRows);

function tableOf(tag: string | undefined): Map<string, string> {
  const locale = tag === undefined ? currentLocale() : tag;
  return messages[isLocale(locale) ? locale : "en-US"];
}

export type Placeholders = Record<string, string | number>;

export function t(id: string, values?: Placeholders, tag?: string): string {
  let text = tableOf(tag).get(id) ?? messages["en-US"].get(id) ?? id;
  for (const [name, value] of Object.entries(values ?? {})) {
    text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}

export function tError(id: string, fallback?: string, tag?: string): string {
  const key = id.startsWith("error.") ? id : `error.${id}`;
  const text = tableOf(tag).get(key);
  if (text !== undefined) return text;
  if (fallback) return fallback;
  return id;
}

/** The neutral text of an error id whose sentence usually travels in its details. */
export function genericErrorText(id: string, tag?: string): string | undefined {
  const locale = tag === undefined ? currentLocale() : tag;
  return genericErrors[isLocale(locale) ? locale : "en-US"].get(id);
}
