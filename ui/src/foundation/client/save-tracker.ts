// Follows the commands that store user settings, so the settings page can tell
// saved, saving and failed, and whether leaving would lose work.
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";

export const trackedSaveCommands = [
  "assistant_save",
  "preferences_save",
  "set_ai_engines",
  "profile_save",
  "teleprompter_save",
  "interview_save",
  "company_save",
] as const;

export type TrackedSaveCommand = (typeof trackedSaveCommands)[number];

export function isTrackedSave(command: string): command is TrackedSaveCommand {
  return (trackedSaveCommands as readonly string[]).includes(command);
}

export interface SaveTrackerState {
  pending: number;
  failed: TrackedSaveCommand[];
  savedAt: number;
  exitDecision: ((leave: boolean) => void) | null;
}

export const saveTracker = createStore<SaveTrackerState>({ pending: 0, failed: [], savedAt: 0, exitDecision: null });

const started = new Map<TrackedSaveCommand, number>();
const inFlight = new Set<Promise<unknown>>();

export function trackSave<T>(command: TrackedSaveCommand, call: () => Promise<T>): Promise<T> {
  const number = (started.get(command) ?? 0) + 1;
  started.set(command, number);
  saveTracker.setState((s) => ({ pending: s.pending + 1 }));
  const isLatest = () => started.get(command) === number;

  // Started on a later turn, so a throw while starting the call is a failure of this call.
  const promise: Promise<T> = Promise.resolve()
    .then(call)
    .then(
      (result) => {
        if (isLatest()) {
          saveTracker.setState((s) => ({ savedAt: Date.now(), failed: s.failed.filter((c) => c !== command) }));
        }
        return result;
      },
      (error: unknown) => {
        if (isLatest()) {
          saveTracker.setState((s) => (s.failed.includes(command) ? s : { failed: [...s.failed, command] }));
        }
        throw error;
      },
    )
    .finally(() => {
      inFlight.delete(promise);
      saveTracker.setState((s) => ({ pending: Math.max(0, s.pending - 1) }));
    });
  inFlight.add(promise);
  return promise;
}

/** Waits for the saves in flight now; later saves are not waited for. */
export function waitForSaves(): Promise<void> {
  return Promise.all([...inFlight]).then(() => undefined);
}

/** Asks the settings page whether the user may leave; a second ask while one is open answers false. */
export function requestExitDecision(): Promise<boolean> {
  if (saveTracker.getState().exitDecision) return Promise.resolve(false);
  return new Promise((resolve) => {
    saveTracker.setState({
      exitDecision: (leave: boolean) => {
        saveTracker.setState({ exitDecision: null });
        resolve(leave);
      },
    });
  });
}

/** After a data wipe: no failures and no saved time. */
function resetSaveTracker(): void {
  saveTracker.setState({ failed: [], savedAt: 0 });
}
onDataWipe(resetSaveTracker);
