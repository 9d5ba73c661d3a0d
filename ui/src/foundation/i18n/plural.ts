// A count with its noun in the form each language's plural rules choose
// ("1 script", "2 scripts"; Indonesian nouns do not change with the count).
import type { Locale } from "../client/records";

export interface CountForms {
  /** The Indonesian noun, the same for every count. */
  id: string;
  one: string;
  other: string;
}

const rules = new Map<Locale, Intl.PluralRules>();

export function countText(locale: Locale, count: number, forms: CountForms): string {
  if (locale === "id-ID") return `${count} ${forms.id}`;
  let rule = rules.get(locale);
  if (!rule) rules.set(locale, (rule = new Intl.PluralRules(locale)));
  return `${count} ${rule.select(count) === "one" ? forms.one : forms.other}`;
}
