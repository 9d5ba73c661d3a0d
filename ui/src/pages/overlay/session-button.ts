// The toolbar's session button: one action at a time, whichever applies.
import { showSettings, stopSession } from "../../foundation/client/commands";
import { translateSource } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { createStore } from "../../foundation/store/store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, setGenerationError } from "../../foundation/stores/live-session";
import { toggleTeleprompterAutoScroll, uiPreferences } from "../../foundation/stores/ui-preferences";
import { privacy, privacyKey } from "../../features/privacy/privacy-store";
import { startLiveSession } from "../../features/session-start/preflight";
import { account } from "../../foundation/stores";

export const sessionButton = createStore({ busy: false });

export const chooseScriptFirst = "Pilih profil dan naskah tersimpan melalui menu Naskah dahulu.";

async function act(): Promise<void> {
  const running = liveSession.getState().state !== "Stopped";
  const teleprompter = uiPreferences.getState().teleprompterConfig;
  if (teleprompter.enabled && !running) {
    // The script player never starts a session.
    if (!assistantConfig.getState().config.profileId || teleprompter.text.trim() === "") throw new Error(translateSource(chooseScriptFirst));
    toggleTeleprompterAutoScroll();
    return;
  }
  if (running) {
    await stopSession();
    return;
  }
  // A signed-in account starts only once its privacy terms are accepted.
  const key = privacyKey(account.getState().status);
  const held = privacy.getState();
  if (key !== "" && (held.key !== key || held.value?.accepted !== true)) {
    await showSettings("privacy");
    return;
  }
  await startLiveSession();
}

/** Presses while an action runs are ignored; a failure shows in the answer area. */
export async function pressSessionButton(): Promise<void> {
  if (sessionButton.getState().busy) return;
  sessionButton.setState({ busy: true });
  setGenerationError(null);
  try {
    await act();
  } catch (failure) {
    setGenerationError(scrubbedErrorText(failure));
  } finally {
    sessionButton.setState({ busy: false });
  }
}
