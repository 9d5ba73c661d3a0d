// Where a page's notices stand. By default in a stack fixed at the window's
// corner; a page that lays out a lane of its own for them (the settings frame,
// between its content and its status bar) registers it, and its notices then
// take that room instead of standing over the page's controls.
import { useSyncExternalStore } from "react";
import { bodyContainer } from "../body-container";

let lane: HTMLElement | null = null;
const subscribers = new Set<() => void>();

export const noticeLane = {
  /** A ref callback for the page's lane: the element, or null when it goes. */
  set(element: HTMLElement | null): void {
    if (element === lane) return;
    lane = element;
    for (const notify of [...subscribers]) notify();
  },
  subscribe(notify: () => void): () => void {
    subscribers.add(notify);
    return () => subscribers.delete(notify);
  },
  current: (): HTMLElement | null => lane,
};

/** The element the notices are drawn in now. */
function noticeContainer(): HTMLElement {
  return lane?.isConnected ? lane : bodyContainer("notice-stack");
}

/** Redraws the caller when the page's lane comes or goes; gives where to draw. */
export function useNoticeContainer(): () => HTMLElement {
  useSyncExternalStore(noticeLane.subscribe, noticeLane.current);
  return noticeContainer;
}
