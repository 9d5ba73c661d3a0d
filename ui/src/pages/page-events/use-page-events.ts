// The page's one subscription to the core's events, on both pages: window
// modes, reminders, the live session's stream and the data-wipe clean-up.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { getSessionMetrics, getWindowMode } from "../../foundation/client/commands";
import { readSessionMetrics } from "../../foundation/client/copilot-event";
import { listen } from "../../foundation/client/events";
import { windowLabel } from "../../foundation/client/window";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { dispatchCopilotEvent, liveSession, setGenerationError, setWindowModes } from "../../foundation/stores/live-session";
import { setActiveSettingsTab, setBgOpacity } from "../../foundation/stores/ui-preferences";
import { pushReminder } from "../../foundation/components/reminder-notices";
import { loadScripts, scriptStore } from "../../features/teleprompter/script-store";
import { cleanUpAfterWipe } from "./data-wipe";
import { applyOverlayAction } from "./overlay-actions";

export function usePageEvents(): void {
  const loaded = useStore(assistantConfig, (s) => s.loaded);
  const profileId = useStore(assistantConfig, (s) => s.config.profileId);
  useEffect(() => {
    const wanted = profileId ?? "";
    if (loaded && wanted !== scriptStore.getState().profileId) void loadScripts(wanted);
  }, [loaded, profileId]);

  useEffect(() => {
    if (!insideDesktop()) return;
    const stops: Array<Promise<() => void>> = [
      listen("settings-page", ({ payload }) => {
        if (windowLabel() === "settings" && typeof payload === "string") setActiveSettingsTab(payload);
      }),
      listen("window-mode", ({ payload }) => setWindowModes(payload)),
      listen("interview-reminder", ({ payload }) => {
        const { planId, title, scheduledAt, nativeSent } = payload;
        if (typeof planId === "string") pushReminder({ planId, title: String(title ?? ""), scheduledAt: Number(scheduledAt), nativeSent: nativeSent === true });
      }),
      listen("capture-protection-error", ({ payload }) => setGenerationError(String(payload))),
      listen("copilot-event", ({ payload }) => {
        const event = dispatchCopilotEvent(payload);
        if (event?.type === "windowModeChanged") setBgOpacity(event.payload.bgOpacity);
        if (event?.type !== "uiAction") return;
        if (event.payload.action === "dataWiped") cleanUpAfterWipe();
        else if (windowLabel() === "overlay") applyOverlayAction(event.payload.action);
      }),
    ];
    // Failures of the first queries leave the store as it is.
    getSessionMetrics()
      .then((metrics) => {
        if (liveSession.getState().metrics === null) liveSession.setState({ metrics: readSessionMetrics(metrics) });
      })
      .catch(() => {});
    getWindowMode().then(setWindowModes, () => {});
    return () => {
      for (const stop of stops) stop.then((f) => f(), () => {});
    };
  }, []);
}
