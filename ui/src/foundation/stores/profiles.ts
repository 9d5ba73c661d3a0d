// The stored profiles, without the general profile.
import { insideDesktop } from "../bridge/desktop";
import { profileList } from "../client/commands";
import { listenForPage } from "../client/events";
import { unlessNotOffered } from "../client/not-offered";
import type { Locale, Profile } from "../client/records";
import { languageOfLocale } from "../i18n/language-alignment";
import { currentLocale } from "../i18n/locale-store";
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";

export const generalProfileId = "__general__";

export const profiles = createStore<{ profiles: Profile[] }>({ profiles: [] });

/** Overlapping loads: the last to answer wins. */
export async function loadProfiles(): Promise<void> {
  if (!insideDesktop()) return;
  const list = await unlessNotOffered("profile_list", profileList(), []);
  profiles.setState({ profiles: list.filter((p) => p.id !== generalProfileId) });
}

const clearProfiles = () => profiles.setState({ profiles: [] });
onDataWipe(clearProfiles);

export function newProfile(locale: Locale = currentLocale()): Profile {
  const now = Date.now();
  const language = languageOfLocale(locale);
  return {
    id: crypto.randomUUID(),
    name: "",
    jobTitle: "",
    resumeContent: "",
    resumeDigest: "",
    jobDescription: "",
    notes: "",
    customInstructions: "",
    notesLanguage: language,
    answerLanguage: language,
    codingLanguage: "Python",
    createdAt: now,
    updatedAt: now,
  };
}

listenForPage("profiles-changed", () => {
  loadProfiles().catch(() => {});
});
