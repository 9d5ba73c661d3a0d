// Removes every page-side trace of the user's data after the core wiped it:
// local storage first (the inbox's lists too), then each store's own reset, and the page settings last,
// as they select the first-run wizard; then local storage once more, for what a
// reset wrote while the settings in memory were still the user's.
import { clearInbox } from "../../features/inbox/inbox";
import { runDataWipeResets } from "../../foundation/data-wipe";
import { resetUiPreferencesAfterWipe } from "../../foundation/stores/ui-preferences";

const wipedPrefixes = ["mirtoai_", "mirtoai:"];

function removeWipedKeys(): void {
  try {
    const keys = Object.keys(window.localStorage).filter((key) => wipedPrefixes.some((prefix) => key.startsWith(prefix)));
    for (const key of keys) window.localStorage.removeItem(key);
  } catch {
    // Unavailable storage holds nothing to remove.
  }
}

export function cleanUpAfterWipe(): void {
  removeWipedKeys();
  try {
    // The inbox's lists share the storage of every page, so the overlay clears them too.
    clearInbox();
    runDataWipeResets();
  } finally {
    resetUiPreferencesAfterWipe();
    removeWipedKeys();
  }
}
