import type { AssistantConfig, Locale } from "../client/records";
import { languageOfLocale } from "../i18n/language-alignment";

/** The configuration before the first load; its languages follow the interface language. */
export function defaultAssistantConfig(locale: Locale): AssistantConfig {
  const language = languageOfLocale(locale);
  return {
    profileId: null,
    sourceLanguage: language,
    answerLanguage: language,
    translationLanguage: "Indonesian",
    translations: false,
    answerStyle: "natural",
    answerLength: "balanced",
    mode: "interview",
    accessMode: "ownKey",
    codingLanguage: "Python",
    interviewPlanId: null,
    knowledgeIds: [],
    setupVersion: 0,
    answerMode: "automatic",
    generationLimit: 0,
    transcriptionTerms: [],
  };
}
