// The page's mirror of the live session. The foundation keeps the session
// state, the metrics and the answer area's error notice; the answer view adds
// its own fields and the event reducer on top of this store.
import { createStore } from "../store/store";

export type SessionState = "Stopped" | "Arming" | "Listening" | "Capturing" | "Transcribing" | "Generating" | "Showing";

export interface LiveSessionState {
  state: SessionState;
  metrics: Record<string, unknown> | null;
  generationError: string | null;
}

const initial: LiveSessionState = { state: "Stopped", metrics: null, generationError: null };

export const liveSession = createStore<LiveSessionState>(initial);

export function resetSession(): void {
  liveSession.setState(initial, true);
}

export const sessionStopped = () => liveSession.getState().state === "Stopped";
