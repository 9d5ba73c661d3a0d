// The settings page's subscription to the window events; the wipe and the
// reminders are followed page-wide by the data-wipe module.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listen } from "../../foundation/client/events";
import { windowLabel } from "../../foundation/client/window";
import { setWindowModes } from "../../foundation/stores/live-session";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";

export function usePageEvents(): void {
  useEffect(() => {
    if (!insideDesktop()) return;
    const stops: Array<Promise<() => void>> = [
      listen("settings-page", ({ payload }) => {
        if (windowLabel() === "settings" && typeof payload === "string") setActiveSettingsTab(payload);
      }),
      listen("window-mode", ({ payload }) => setWindowModes(payload)),
    ];
    return () => {
      for (const stop of stops) stop.then((f) => f(), () => {});
    };
  }, []);
}
