// Removes every page-side trace of the user's data after the core wiped it, in
// this order; the stores of features not built yet add their resets at their place.
import { resetSaveTracker } from "../../foundation/client/save-tracker";
import { resetAssistantConfig } from "../../foundation/stores/assistant-config";
import { resetSession } from "../../foundation/stores/live-session";
import { clearProfiles } from "../../foundation/stores/profiles";
import { resetUiPreferencesAfterWipe } from "../../foundation/stores/ui-preferences";
import { clearReminders } from "../../foundation/components/reminder-notices";
import { forgetViewedTours } from "../../features/guide/guide-store";
import { clearInbox } from "../../features/inbox/inbox";
import { resetPrivacy } from "../../features/privacy/privacy-store";
import { clearSupport } from "../../features/support/support-store";
import { clearAudioDraft } from "../../foundation/stores/audio-draft";
import { resetInterviews } from "../../foundation/stores/interviews";
import { resetKnowledge } from "../../foundation/stores/knowledge";
import { clearPreparationIntent } from "../../foundation/stores/preparation-intent";
import { dropProfileDrafts } from "../../foundation/stores/profile-drafts";
import { closeReadingCopy } from "../../features/teleprompter/reading-copy";
import { clearScripts } from "../../features/teleprompter/script-store";

const wipedPrefixes = ["mirtoai_", "mirtoai:"];

function removeWipedKeys(): void {
  try {
    const keys = Object.keys(window.localStorage).filter((key) => wipedPrefixes.some((prefix) => key.startsWith(prefix)));
    for (const key of keys) window.localStorage.removeItem(key);
  } catch {
    // Unavailable storage holds nothing to remove.
  }
}

export const dataWipeSteps: ReadonlyArray<readonly [string, () => void]> = [
  ["local storage", removeWipedKeys],
  ["viewed tours", forgetViewedTours],
  ["interviews", resetInterviews],
  ["preparation intent", clearPreparationIntent],
  ["audio draft", clearAudioDraft],
  ["notification inbox", clearInbox],
  ["save tracker", resetSaveTracker],
  ["reminder notices", clearReminders],
  ["live session", resetSession],
  ["assistant configuration", resetAssistantConfig],
  ["profiles", clearProfiles],
  ["knowledge documents", resetKnowledge],
  ["profile drafts", dropProfileDrafts],
  ["teleprompter scripts", clearScripts],
  ["reading copy", closeReadingCopy],
  ["privacy consent", resetPrivacy],
  ["support tickets", clearSupport],
  // The page settings in memory, and the first-run wizard.
  ["page settings", resetUiPreferencesAfterWipe],
];

export function cleanUpAfterWipe(): void {
  for (const [, step] of dataWipeSteps) step();
}
