// The privacy choices and the device-data deletion's confirmation word.
import type { AppPreferences, Locale } from "../../../foundation/client/records";
import { savePreferenceFields } from "../../../foundation/stores/preferences";

export type PrivacyChoices = Pick<AppPreferences, "consentAccepted" | "saveTranscripts" | "retentionDays">;

export const retentionChoices = [7, 14, 30, 90] as const;

/**
 * Saves only the three privacy fields over the preferences as stored now, so an
 * engine or device chosen meanwhile in another window is kept.
 */
export function savePrivacyChoices(choices: PrivacyChoices): Promise<AppPreferences> {
  const { consentAccepted, saveTranscripts, retentionDays } = choices;
  return savePreferenceFields({ consentAccepted, saveTranscripts, retentionDays });
}

/** The word that unlocks the deletion: exact, in the interface language. */
export const confirmationWord = (locale: Locale) => (locale === "id-ID" ? "HAPUS" : "DELETE");
