// Listens to one core event while the component is mounted, inside the desktop program.
import { useEffect, useRef } from "react";
import { insideDesktop } from "../bridge/desktop";
import type { AppEventName, AppEvents } from "./app-events";
import { listen } from "./events";

export function useAppEvent<N extends AppEventName>(event: N, handler: (payload: AppEvents[N]) => void): void {
  // The latest handler runs, without subscribing again on every render.
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    if (!insideDesktop()) return;
    const stop = listen(event, (e) => latest.current(e.payload));
    return () => void stop.then((s) => s(), () => {});
  }, [event]);
}
