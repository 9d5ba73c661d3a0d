// Applies each copilot-event to the live-session store, in arrival order.
import { readCopilotEvent, type CopilotEvent, type TranscriptSource } from "../../client/copilot-event";
import { scrubbedErrorText } from "../../i18n/error-text";
import { assistantConfig } from "../assistant-config";
import { bufferTokenDelta, cancelGeneration, completeGeneration, failGeneration, resetSession, startGeneration } from "./generation";
import { liveSession, type SessionState, type TranscriptEntry } from "./state";

export const maxTranscriptLog = 100;
export const maxPartialLength = 32_000;

const sessionStates: readonly SessionState[] = ["Stopped", "Arming", "Listening", "Capturing", "Transcribing", "Generating", "Showing"];

/** "listening", "LISTENING" and "Listening" are one state; an unknown one is null. */
export function normaliseSessionState(value: string): SessionState | null {
  const name = value.charAt(0).toUpperCase() + value.slice(1).toLowerCase();
  return (sessionStates as readonly string[]).includes(name) ? (name as SessionState) : null;
}

const isHigh = (code: number) => code >= 0xd800 && code <= 0xdbff;
const isLow = (code: number) => code >= 0xdc00 && code <= 0xdfff;

/** The first `max` code points, never half a surrogate pair. */
export function firstCodePoints(text: string, max: number): string {
  if (text.length <= max) return text;
  let units = 0;
  for (let points = 0; points < max && units < text.length; points++) {
    units += isHigh(text.charCodeAt(units)) && isLow(text.charCodeAt(units + 1)) ? 2 : 1;
  }
  return text.slice(0, units);
}

function applyState(value: string): void {
  const state = normaliseSessionState(value);
  if (state === null) return;
  const s = liveSession.getState();
  if (state === "Stopped") {
    if (s.currentRequestId !== null) cancelGeneration(s.currentRequestId);
    const metrics = liveSession.getState().metrics;
    liveSession.setState({
      state,
      partialTranscript: null,
      micRms: 0,
      loopbackRms: 0,
      speechProbability: 0,
      speechBufferedMs: 0,
      preparingAnswer: false,
      metrics: metrics ? { ...metrics, finalizing: false, paused: false, transcribing: false } : null,
    });
  } else if (state === "Arming") {
    const kept = s.metrics;
    resetSession();
    liveSession.setState({ state, metrics: kept });
  } else {
    liveSession.setState({ state });
  }
}

function addFinal(source: TranscriptSource, text: string, turnSeq: number | null): void {
  // Turn 0 is no turn: such a line has no mark and cannot be corrected.
  const entry: TranscriptEntry = turnSeq === null || turnSeq === 0 ? { source, text } : { source, text, turnSeq };
  const asQuestion = source === "interviewer" || assistantConfig.getState().config.mode === "meeting";
  liveSession.setState((s) => ({
    transcriptLog: [...s.transcriptLog, entry].slice(-maxTranscriptLog),
    ...(asQuestion ? { interviewerQuestion: text } : {}),
  }));
}

function apply(event: CopilotEvent): void {
  const s = liveSession.getState();
  switch (event.type) {
    case "sessionState":
      return applyState(event.payload.state);
    case "sessionMetrics":
      return liveSession.setState({ metrics: event.payload.metrics });
    case "audioMeter":
      if (s.state !== "Stopped") liveSession.setState({ ...event.payload });
      return;
    case "vadStatus":
      return;
    case "transcriptPartial": {
      if (s.state === "Stopped" || s.state === "Arming") return;
      const { segmentId, source, text } = event.payload;
      if (text !== "") liveSession.setState({ partialTranscript: { segmentId, source, text: firstCodePoints(text, maxPartialLength) } });
      else if (s.partialTranscript?.segmentId === segmentId) liveSession.setState({ partialTranscript: null });
      return;
    }
    case "transcriptFinal":
      return addFinal(event.payload.source, event.payload.text, event.payload.turnSeq);
    case "transcriptCorrected": {
      const { turnSeq, text } = event.payload;
      return liveSession.setState({
        interviewerQuestion: text,
        transcriptNeedsRefresh: true,
        transcriptLog: s.transcriptLog.map((entry) => (entry.source === "interviewer" && entry.turnSeq === turnSeq ? { ...entry, text } : entry)),
      });
    }
    case "generationStarted": {
      const { requestId, turnSeq, mode, provider, model } = event.payload;
      startGeneration(requestId, turnSeq, mode);
      return liveSession.setState({ activeProvider: provider, activeModel: model });
    }
    case "knowledgeRetrieved":
      if (event.payload.requestId === s.currentRequestId) liveSession.setState({ knowledgeSources: event.payload.sources });
      return;
    case "tokenDelta":
      return bufferTokenDelta(event.payload.requestId, event.payload.seq, event.payload.delta);
    case "generationCompleted":
      if (event.payload.requestId !== s.currentRequestId) return;
      completeGeneration(event.payload.requestId);
      return liveSession.setState({ lastTtftMs: event.payload.ttftMs });
    case "generationCancelled":
      return cancelGeneration(event.payload.requestId);
    case "generationFailed": {
      const { requestId, error } = event.payload;
      return failGeneration(requestId, error === undefined || error === null || error === "" ? null : scrubbedErrorText(error));
    }
    case "providerSwitched": {
      const change = event.payload;
      return liveSession.setState(change.layer === "llm" || change.layer === "vision" ? { switchedProvider: change, activeModel: change.to } : { switchedProvider: change });
    }
    case "windowModeChanged":
      return liveSession.setState({ isGhost: event.payload.clickThrough, isStealth: event.payload.stealth });
    case "uiAction":
      if (event.payload.action === "showStealthPattern") liveSession.setState({ showStealthPattern: true });
      if (event.payload.action === "hideStealthPattern") liveSession.setState({ showStealthPattern: false });
      return;
    case "systemAlert": {
      const { code, level, message } = event.payload;
      if (code === "stealthFailed") liveSession.setState({ stealthWarning: message });
      else if (level === "error") liveSession.setState({ generationError: scrubbedErrorText(message) });
      return;
    }
  }
}

/** Applies one payload of "copilot-event"; returns the event as read, or null when it was dropped. */
export function dispatchCopilotEvent(value: unknown): CopilotEvent | null {
  const event = readCopilotEvent(value);
  if (event !== null) apply(event);
  return event;
}
