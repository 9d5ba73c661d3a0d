// The application preferences and which AI services have a key.
import { insideDesktop } from "../bridge/desktop";
import { preferencesGet, preferencesSave, secretConfigure, secretStatus, setAiEngines } from "../client/commands";
import { listenForPage } from "../client/events";
import type {
  AppPreferences, LocalWhisperModel, ProviderId, ProviderKeyStatus, TranscriptionEngine,
} from "../client/records";
import { translateSource } from "../dictionary/translator";
import { scrubbedErrorText } from "../i18n/error-text";
import { createStore } from "../store/store";

export interface PreferencesState {
  preferences: AppPreferences | null;
  keys: ProviderKeyStatus[];
  busy: boolean;
}

export const preferences = createStore<PreferencesState>({ preferences: null, keys: [], busy: false });

// Moves with every event or patch, so an older load does not overwrite newer preferences.
let changes = 0;

export async function loadPreferences(): Promise<void> {
  if (!insideDesktop()) return;
  const seen = changes;
  const [prefs, keys] = await Promise.all([preferencesGet(), secretStatus()]);
  preferences.setState(seen === changes ? { preferences: prefs, keys } : { keys });
}

export async function patchEngines(
  transcriptionEngine: TranscriptionEngine, answerProvider: ProviderId, localWhisperModel: LocalWhisperModel,
): Promise<void> {
  if (preferences.getState().busy) return;
  changes += 1;
  preferences.setState({ busy: true });
  try {
    preferences.setState({ preferences: await setAiEngines(transcriptionEngine, answerProvider, localWhisperModel) });
  } finally {
    preferences.setState({ busy: false });
  }
}

/**
 * Saves these fields over the preferences as stored now, read afresh, so what
 * another window changed meanwhile is kept. Answers the record saved.
 */
export async function savePreferenceFields(fields: Partial<AppPreferences>): Promise<AppPreferences> {
  const next = { ...(await preferencesGet()), ...fields };
  await preferencesSave(next);
  return next;
}

/**
 * The core's key dialog: true once a key is stored, false when the user closed it, which is no failure.
 * A refused or failed check says that the typed key was not kept, since the dialog forgets it.
 */
export async function askKeyDialog(provider: ProviderId): Promise<boolean> {
  try {
    await secretConfigure(provider);
    return true;
  } catch (failure) {
    if (typeof failure === "object" && failure !== null && (failure as { code?: unknown }).code === "Cancelled") return false;
    throw new Error(`${scrubbedErrorText(failure)} ${translateSource("Key tidak disimpan.")}`);
  }
}

/** True once a key is stored; false when the dialog was closed or another change runs. */
export async function configureKey(provider: ProviderId): Promise<boolean> {
  if (preferences.getState().busy) return false;
  preferences.setState({ busy: true });
  try {
    if (!(await askKeyDialog(provider))) return false;
    const [prefs, keys] = await Promise.all([setAiEngines(), secretStatus()]);
    preferences.setState({ preferences: prefs, keys });
    return true;
  } finally {
    preferences.setState({ busy: false });
  }
}

listenForPage("app-preferences", (payload) => {
  changes += 1;
  preferences.setState({ preferences: payload });
});

listenForPage("credentials-changed", () => {
  loadPreferences().catch(() => {});
});
