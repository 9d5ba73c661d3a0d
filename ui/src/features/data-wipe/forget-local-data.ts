// What every page forgets after the wipe of all user data, in one order: its
// stored entries, its stores, the overlay layout and text settings in memory
// (no key is written back), and the settings window back at the first-run
// wizard. The stores of features not built yet add their resets at their place.
import { listenForPage } from "../../foundation/client/events";
import { resetSaveTracker } from "../../foundation/client/save-tracker";
import { resetAssistantConfig } from "../../foundation/stores/assistant-config";
import { resetSession } from "../../foundation/stores/live-session";
import { clearProfiles } from "../../foundation/stores/profiles";
import { resetUiPreferencesAfterWipe } from "../../foundation/stores/ui-preferences";
import { clearReminders, pushReminder } from "../components/reminder-notices";
import { clearInbox } from "../inbox/inbox";
import { clearAudioDraft } from "../stores/audio-draft";
import { resetInterviews } from "../stores/interviews";
import { clearPreparationIntent } from "../stores/preparation-intent";
import { dropProfileDrafts } from "../stores/profile-drafts";

const ownPrefixes = ["mirtoai_", "mirtoai:"];

function removeOwnEntries(storage: Storage): void {
  try {
    const keys: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const key = storage.key(i);
      if (key !== null && ownPrefixes.some((prefix) => key.startsWith(prefix))) keys.push(key);
    }
    keys.forEach((key) => storage.removeItem(key));
  } catch {
    // Unavailable storage holds nothing to remove.
  }
}

export const forgetSteps: ReadonlyArray<readonly [string, (storage: Storage) => void]> = [
  ["stored entries", removeOwnEntries],
  ["interviews", resetInterviews],
  ["preparation intent", clearPreparationIntent],
  ["audio draft", clearAudioDraft],
  ["notification inbox", clearInbox],
  ["save tracker", resetSaveTracker],
  ["reminder notices", clearReminders],
  ["live session", resetSession],
  ["assistant configuration", resetAssistantConfig],
  ["profiles", clearProfiles],
  ["profile drafts", dropProfileDrafts],
  ["page settings and the wizard", resetUiPreferencesAfterWipe],
];

export function forgetLocalData(storage: Storage = localStorage): void {
  for (const [, step] of forgetSteps) step(storage);
}

/** The page-wide listeners of the history features: wiped data, and due reminders. */
export function listenForHistoryEvents(): void {
  listenForPage("copilot-event", (event) => {
    if (event.type === "uiAction" && event.payload.action === "dataWiped") forgetLocalData();
  });
  listenForPage("interview-reminder", ({ planId, title, scheduledAt, nativeSent }) => pushReminder({ planId, title, scheduledAt, nativeSent }));
}
