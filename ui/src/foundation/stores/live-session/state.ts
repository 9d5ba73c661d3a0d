// The page's mirror of the live session, filled by the copilot-event reducer;
// only the reducer and the few setters below write it.
import type { AssistantConfig } from "../../client/records";
import type { RetrievedPassage, SessionMetrics, TranscriptSource } from "../../client/copilot-event";
import { emptyAnswer, type ParsedAnswer } from "../../answer/tag-parser";
import { currentLocale } from "../../i18n/locale-store";
import { createStore } from "../../store/store";
import { defaultAssistantConfig } from "../default-assistant-config";

export type SessionState = "Stopped" | "Arming" | "Listening" | "Capturing" | "Transcribing" | "Generating" | "Showing";

export interface ScreenSolveResult {
  id: string;
  answer: ParsedAnswer;
}

export interface PartialTranscript {
  segmentId: string;
  source: TranscriptSource;
  text: string;
}

export interface TranscriptEntry {
  source: TranscriptSource;
  text: string;
  turnSeq?: number;
}

export interface ProviderSwitch {
  layer: string;
  from: string;
  to: string;
  reason: string;
}

export interface LiveSessionState {
  state: SessionState;
  currentRequestId: string | null;
  lastSeq: number;
  preparingAnswer: boolean;
  /** The one error notice of the answer area. */
  generationError: string | null;
  currentAnswer: ParsedAnswer;
  /** "vision" marks a Screen Solve request; every other mode is a conversation answer. */
  generationMode: string;
  currentTurnSeq: number;
  knowledgeSources: RetrievedPassage[];
  /** Newest first, at most 10. */
  technicalResults: ScreenSolveResult[];
  partialTranscript: PartialTranscript | null;
  /** The last 100 final transcripts, oldest first. */
  transcriptLog: TranscriptEntry[];
  /** The latest source speech. */
  interviewerQuestion: string;
  /** The source speech the current answer answers. */
  answerQuestion: string;
  /** The configuration taken when the current answer started. */
  answerConfig: AssistantConfig;
  transcriptNeedsRefresh: boolean;
  lastTtftMs: number | null;
  activeProvider: string;
  activeModel: string;
  switchedProvider: ProviderSwitch | null;
  metrics: Partial<SessionMetrics> | null;
  micRms: number;
  loopbackRms: number;
  speechProbability: number;
  speechBufferedMs: number;
  /** The overlay lets clicks through. */
  isGhost: boolean;
  /** The overlay is excluded from screen capture. */
  isStealth: boolean;
  showStealthPattern: boolean;
  /** What the last failed capture-protection check said, or null. */
  stealthWarning: string | null;
}

export function initialLiveSession(): LiveSessionState {
  return {
    state: "Stopped",
    currentRequestId: null,
    lastSeq: -1,
    preparingAnswer: false,
    generationError: null,
    currentAnswer: emptyAnswer,
    generationMode: "teleprompter",
    currentTurnSeq: 0,
    knowledgeSources: [],
    technicalResults: [],
    partialTranscript: null,
    transcriptLog: [],
    interviewerQuestion: "",
    answerQuestion: "",
    answerConfig: defaultAssistantConfig(currentLocale()),
    transcriptNeedsRefresh: false,
    lastTtftMs: null,
    activeProvider: "layanan AI",
    activeModel: "",
    switchedProvider: null,
    metrics: null,
    micRms: 0,
    loopbackRms: 0,
    speechProbability: 0,
    speechBufferedMs: 0,
    isGhost: false,
    isStealth: false,
    showStealthPattern: false,
    stealthWarning: null,
  };
}

export const liveSession = createStore<LiveSessionState>(initialLiveSession());

export const sessionStopped = () => liveSession.getState().state === "Stopped";

/** A session counts as finalizing while the core still saves it. */
export const sessionFinalizing = (state: LiveSessionState = liveSession.getState()) => state.metrics?.finalizing === true;

/** Running or finalizing: what disables the controls a session owns. */
export const sessionBusy = (state: LiveSessionState = liveSession.getState()) => state.state !== "Stopped" || sessionFinalizing(state);

export function setWindowModes(mode: { clickThrough?: unknown; stealth?: unknown }): void {
  liveSession.setState({ isGhost: mode.clickThrough === true, isStealth: mode.stealth === true });
}

export const setStealthWarning = (warning: string | null) => liveSession.setState({ stealthWarning: warning });
export const setShowStealthPattern = (shown: boolean) => liveSession.setState({ showStealthPattern: shown });
export const setProviderSwitched = (change: ProviderSwitch | null) => liveSession.setState({ switchedProvider: change });
export const setSessionState = (state: SessionState) => liveSession.setState({ state });
export const setGenerationError = (error: string | null) => liveSession.setState({ generationError: error });
