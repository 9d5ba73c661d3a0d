// Audio-device choices made but not saved yet; one flush at a time saves them.
import type { AppPreferences } from "../client/records";
import { createStore } from "../store/store";
import { onDataWipe } from "../data-wipe";
import { savePreferenceFields } from "./preferences";

export type AudioDraft = Pick<AppPreferences, "micEnabled" | "micDevice" | "loopbackDevice">;

export const audioDraft = createStore<{ draft: AudioDraft | null }>({ draft: null });

export function keepAudioDraft(prefs: AudioDraft): void {
  const draft = { micEnabled: prefs.micEnabled, micDevice: prefs.micDevice, loopbackDevice: prefs.loopbackDevice };
  if (JSON.stringify(draft) !== JSON.stringify(audioDraft.getState().draft)) audioDraft.setState({ draft });
}

export const clearAudioDraft = () => audioDraft.setState({ draft: null });
onDataWipe(clearAudioDraft);

let running: Promise<void> | null = null;

/** Saves the draft; a choice made while saving is saved by the next pass. A failure keeps the draft. */
export function flushAudioDraft(): Promise<void> {
  if (running) return running;
  running = (async () => {
    try {
      for (let draft = audioDraft.getState().draft; draft; draft = audioDraft.getState().draft) {
        await savePreferenceFields(draft);
        if (audioDraft.getState().draft === draft) clearAudioDraft();
      }
    } finally {
      running = null;
    }
  })();
  return running;
}
