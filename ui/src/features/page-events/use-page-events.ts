// The page's one subscription to the core's window events.
import { useEffect } from "react";
import { listen } from "../../foundation/client/events";
import { windowLabel } from "../../foundation/client/window";
import { insideDesktop } from "../../foundation/bridge/desktop";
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
