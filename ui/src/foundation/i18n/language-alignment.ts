// The assistant's languages follow the interface language until the user sets them.
import type { AssistantConfig, Locale } from "../client/records";
import { writeRaw } from "../storage";

export const languageCustomKey = "parlune_language_custom";

/** Unreadable storage counts as customised, so nothing is overwritten on a guess. */
export function languageCustomised(): boolean {
  try {
    return window.localStorage.getItem(languageCustomKey) === "true";
  } catch {
    return true;
  }
}

export function markLanguageCustomised(): void {
  writeRaw(languageCustomKey, "true");
}

export const languageOfLocale = (tag: Locale): string => (tag === "id-ID" ? "Indonesian" : "English");

export function alignLanguages(config: AssistantConfig, tag: Locale, customised: boolean): AssistantConfig {
  if (customised || config.interviewPlanId) return config;
  const word = languageOfLocale(tag);
  if (config.sourceLanguage === word && config.answerLanguage === word && !config.translations) return config;
  return { ...config, sourceLanguage: word, answerLanguage: word, translations: false };
}
