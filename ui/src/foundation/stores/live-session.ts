// The page's mirror of the live session. The foundation keeps the session
// state, the metrics, the answer area's error notice and the overlay's window
// modes; the answer view adds its own fields and the event reducer on top.
import { createStore } from "../store/store";

export type SessionState = "Stopped" | "Arming" | "Listening" | "Capturing" | "Transcribing" | "Generating" | "Showing";

export interface LiveSessionState {
  state: SessionState;
  metrics: Record<string, unknown> | null;
  generationError: string | null;
  /** The overlay lets clicks through. */
  isGhost: boolean;
  /** The overlay is excluded from screen capture. */
  isStealth: boolean;
  /** What the last failed capture-protection check said, or null. */
  stealthWarning: string | null;
}

const initial: LiveSessionState = {
  state: "Stopped", metrics: null, generationError: null, isGhost: false, isStealth: false, stealthWarning: null,
};

export const liveSession = createStore<LiveSessionState>(initial);

export function resetSession(): void {
  const { isGhost, isStealth, stealthWarning } = liveSession.getState();
  liveSession.setState({ ...initial, isGhost, isStealth, stealthWarning }, true);
}

export const sessionStopped = () => liveSession.getState().state === "Stopped";

/** A session counts as finalizing while the core still saves it. */
export const sessionFinalizing = (state: LiveSessionState = liveSession.getState()) => state.metrics?.finalizing === true;

/** Running or finalizing: what disables the controls a session owns. */
export const sessionBusy = (state: LiveSessionState = liveSession.getState()) => state.state !== "Stopped" || sessionFinalizing(state);

export function setWindowModes(mode: { clickThrough?: unknown; stealth?: unknown }): void {
  liveSession.setState({ isGhost: mode.clickThrough === true, isStealth: mode.stealth === true });
}

export const setStealthWarning = (warning: string | null) => liveSession.setState({ stealthWarning: warning });
