// Keeps unsaved work from being lost on quit: tells the core whether the page
// holds unsaved work, and answers its close review, asking the user first when
// a save failed or a draft is open. The only sender of both guard commands.
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { resolveCloseRequest, setUnsavedChanges } from "../../../foundation/client/commands";
import { listen } from "../../../foundation/client/events";
import { requestExitDecision, saveTracker, waitForSaves } from "../../../foundation/client/save-tracker";
import { waitForConfigSaves } from "../../../foundation/stores/assistant-config";
import { audioDraft } from "../../../foundation/stores/audio-draft";
import { interviews } from "../../../foundation/stores/interviews";
import { profileDrafts } from "../../../foundation/stores/profile-drafts";
import { hasDirtyScriptDraft, scriptStore } from "../../../features/teleprompter/script-store";

/** Stores holding drafts. */
interface Subscribable {
  subscribe(listener: () => void): () => void;
}

const draftSources: Array<{ store: Subscribable; unsaved: () => boolean }> = [
  { store: audioDraft, unsaved: () => audioDraft.getState().draft !== null },
  { store: profileDrafts, unsaved: () => Object.keys(profileDrafts.getState().drafts).length > 0 },
  {
    store: interviews,
    unsaved: () => {
      const s = interviews.getState();
      return [...Object.values(s.planDrafts), ...Object.values(s.companyDrafts)].some((d) => d.dirty);
    },
  },
  { store: scriptStore, unsaved: hasDirtyScriptDraft },
];

export const hasUnsavedDrafts = () => draftSources.some((s) => s.unsaved());

function pageDirty(): boolean {
  const { pending, failed } = saveTracker.getState();
  return hasUnsavedDrafts() || pending > 0 || failed.length > 0;
}

async function decide(): Promise<boolean> {
  try {
    await waitForConfigSaves();
    await waitForSaves();
  } catch {
    return requestExitDecision();
  }
  if (hasUnsavedDrafts() || saveTracker.getState().failed.length > 0) return requestExitDecision();
  return true;
}

/** Starts the guard; the returned function ends it. */
export function startCloseGuard(): () => void {
  if (!insideDesktop()) return () => {};
  let disposed = false;
  let ready = false;
  let sent: boolean | null = null;
  let answering = false;

  function sync(): void {
    if (!ready || disposed) return;
    const dirty = pageDirty();
    if (dirty === sent) return;
    sent = dirty;
    setUnsavedChanges(dirty).catch(() => {
      if (sent === dirty) sent = null;
    });
  }

  async function answerReview(): Promise<void> {
    if (disposed || answering) return;
    answering = true;
    try {
      const leave = await decide();
      await resolveCloseRequest(leave);
    } catch {
      await resolveCloseRequest(false).catch(() => {});
    } finally {
      answering = false;
    }
  }

  const unsubscribes = [...draftSources.map((s) => s.store), saveTracker].map((store) => store.subscribe(sync));
  let stopListening: (() => void) | null = null;
  listen("review-close", () => void answerReview()).then(
    (stop) => {
      if (disposed) return stop();
      stopListening = stop;
      ready = true;
      resolveCloseRequest(false).catch(() => {}).finally(sync);
    },
    () => {},
  );

  return () => {
    disposed = true;
    for (const unsubscribe of unsubscribes) unsubscribe();
    stopListening?.();
  };
}
