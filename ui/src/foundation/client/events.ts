// Listening to the events the core sends to every window.
import { currentBridge } from "../bridge/bridge";
import type { BridgeEvent, WindowLabel } from "../bridge/bridge";
import type { AppEventName, AppEvents } from "./app-events";
import { outsideDesktopMessage } from "./outside-desktop";

export type EventHandler<T> = (event: BridgeEvent<T>) => void;

export function listen<N extends AppEventName>(event: N, handler: EventHandler<AppEvents[N]>, target?: WindowLabel): Promise<() => void> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(new Error(outsideDesktopMessage));
  return bridge.listen(event, handler as EventHandler<unknown>, target);
}

/** Unsubscribes before the handler sees the first event. */
export function once<N extends AppEventName>(event: N, handler: EventHandler<AppEvents[N]>, target?: WindowLabel): Promise<() => void> {
  let unlisten: (() => void) | null = null;
  let fired = false;
  return listen(
    event,
    (e) => {
      if (fired) return;
      fired = true;
      unlisten?.();
      handler(e);
    },
    target,
  ).then((stop) => {
    unlisten = stop;
    if (fired) stop();
    return stop;
  });
}

/** Store-level listeners live as long as the page; a refused subscription leaves the store without updates. */
export function listenForPage<N extends AppEventName>(event: N, handler: (payload: AppEvents[N]) => void): void {
  if (!currentBridge()) return;
  listen(event, (e) => handler(e.payload)).catch(() => {});
}
