// What every page forgets after the wipe of all user data, in one order:
// its stored entries, its stores, the overlay layout and text settings, and
// the settings window back at the first-run wizard.
import { listenForPage } from "../../foundation/client/events";
import { resetUiPreferencesAfterWipe } from "../../foundation/stores/ui-preferences";
import { clearReminders, pushReminder } from "../components/reminder-notices";

const ownPrefixes = ["mirtoai_", "mirtoai:"];

export function forgetLocalData(storage: Storage = localStorage): void {
  const keys: string[] = [];
  for (let i = 0; i < storage.length; i++) {
    const key = storage.key(i);
    if (key !== null && ownPrefixes.some((prefix) => key.startsWith(prefix))) keys.push(key);
  }
  keys.forEach((key) => storage.removeItem(key));
  clearReminders();
  resetUiPreferencesAfterWipe();
}

/** The page-wide listeners of the history features: wiped data, and due reminders. */
export function listenForHistoryEvents(): void {
  listenForPage("copilot-event", (event) => {
    if (event.type === "uiAction" && event.payload.action === "dataWiped") forgetLocalData();
  });
  listenForPage("interview-reminder", ({ planId, title, scheduledAt, nativeSent }) => pushReminder({ planId, title, scheduledAt, nativeSent }));
}
