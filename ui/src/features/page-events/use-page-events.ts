// The page's one subscription to the core's window events, on both pages.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listen } from "../../foundation/client/events";
import { windowLabel } from "../../foundation/client/window";
import { setWindowModes } from "../../foundation/stores/live-session";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { pushReminder } from "../components/reminder-notices";
import { cleanUpAfterWipe } from "./data-wipe";

export function usePageEvents(): void {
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
      listen("copilot-event", ({ payload }) => {
        if (payload?.type === "uiAction" && payload.payload?.action === "dataWiped") cleanUpAfterWipe();
      }),
    ];
    return () => {
      for (const stop of stops) stop.then((f) => f(), () => {});
    };
  }, []);
}
