// The live session's one event, read field by field: a payload of the wrong
// shape is dropped (and logged) instead of reaching the store, so one bad
// value cannot stop the events after it.
import { diagnostic } from "./diagnostic";
import type { RetrievedPassage, SessionMetrics } from "./records";

export type { RetrievedPassage, SessionMetrics };



export type TranscriptSource = "interviewer" | "candidate";

export interface WindowModePayload {
  stealth: boolean;
  clickThrough: boolean;
  hidden: boolean;
  bgOpacity: number;
}

export type CopilotEvent =
  | { type: "sessionMetrics"; payload: { metrics: SessionMetrics } }
  | { type: "sessionState"; payload: { state: string } }
  | { type: "audioMeter"; payload: { micRms: number; loopbackRms: number; speechProbability: number; speechBufferedMs: number } }
  | { type: "vadStatus"; payload: Record<string, unknown> }
  | { type: "transcriptPartial"; payload: { segmentId: string; source: TranscriptSource; text: string } }
  | { type: "transcriptFinal"; payload: { segmentId: string; turnSeq: number | null; source: TranscriptSource; text: string } }
  | { type: "generationStarted"; payload: { requestId: string; turnSeq: number; mode: string; provider: string; model: string } }
  | { type: "knowledgeRetrieved"; payload: { requestId: string; sources: RetrievedPassage[] } }
  | { type: "transcriptCorrected"; payload: { turnSeq: number; text: string } }
  | { type: "tokenDelta"; payload: { requestId: string; seq: number; delta: string } }
  | { type: "generationCompleted"; payload: { requestId: string; ttftMs: number | null; totalMs: number | null } }
  | { type: "generationCancelled"; payload: { requestId: string; reason: string } }
  | { type: "generationFailed"; payload: { requestId: string; error: unknown } }
  | { type: "providerSwitched"; payload: { layer: string; from: string; to: string; reason: string } }
  | { type: "windowModeChanged"; payload: WindowModePayload }
  | { type: "uiAction"; payload: { action: string } }
  | { type: "systemAlert"; payload: { level: string; code: string; message: string } };

export type CopilotEventType = CopilotEvent["type"];

class Malformed extends Error {}

type Fields = Record<string, unknown>;

const isObject = (value: unknown): value is Fields => typeof value === "object" && value !== null && !Array.isArray(value);

function text(fields: Fields, key: string, fallback?: string): string {
  const value = fields[key];
  if (typeof value === "string") return value;
  if (value === undefined && fallback !== undefined) return fallback;
  throw new Malformed(key);
}

function num(fields: Fields, key: string, fallback?: number): number {
  const value = fields[key];
  if (typeof value === "number" && Number.isFinite(value)) return value;
  if ((value === undefined || value === null) && fallback !== undefined) return fallback;
  throw new Malformed(key);
}

function optionalNum(fields: Fields, key: string): number | null {
  const value = fields[key];
  if (value === undefined || value === null) return null;
  return num(fields, key);
}

function flag(fields: Fields, key: string): boolean {
  const value = fields[key];
  if (typeof value === "boolean") return value;
  if (value === undefined) return false;
  throw new Malformed(key);
}

function source(fields: Fields): TranscriptSource {
  const value = text(fields, "source");
  if (value === "interviewer" || value === "candidate") return value;
  throw new Malformed("source");
}

export function readSessionMetrics(value: unknown): SessionMetrics {
  if (!isObject(value)) throw new Malformed("metrics");
  return {
    localTranscription: flag(value, "localTranscription"),
    generationEnabled: flag(value, "generationEnabled"),
    paused: flag(value, "paused"),
    transcribing: flag(value, "transcribing"),
    modelLoading: flag(value, "modelLoading"),
    sttRequests: num(value, "sttRequests", 0),
    sttCompleted: num(value, "sttCompleted", 0),
    emptyTranscripts: num(value, "emptyTranscripts", 0),
    sttErrors: num(value, "sttErrors", 0),
    lastTranscriptEmpty: flag(value, "lastTranscriptEmpty"),
    queuedAudioMs: num(value, "queuedAudioMs", 0),
    localProcessingRatio: optionalNum(value, "localProcessingRatio"),
    localMergedSegments: num(value, "localMergedSegments", 0),
    backpressurePaused: flag(value, "backpressurePaused"),
    backpressureReady: flag(value, "backpressureReady"),
    generationJobs: num(value, "generationJobs", 0),
    generationLimit: num(value, "generationLimit", 0),
    generationPhase: text(value, "generationPhase", "idle"),
    lastSttMs: optionalNum(value, "lastSttMs"),
    lastFirstTokenMs: optionalNum(value, "lastFirstTokenMs"),
    finalizing: flag(value, "finalizing"),
    localSegments: num(value, "localSegments", 0),
    localAudioMs: num(value, "localAudioMs", 0),
    audioSubmittedMs: num(value, "audioSubmittedMs", 0),
    generationRequests: num(value, "generationRequests", 0),
    usageReports: num(value, "usageReports", 0),
    inputTokens: num(value, "inputTokens", 0),
    cachedInputTokens: num(value, "cachedInputTokens", 0),
    outputTokens: num(value, "outputTokens", 0),
    sttP50Ms: optionalNum(value, "sttP50Ms"),
    sttP95Ms: optionalNum(value, "sttP95Ms"),
    firstTokenP50Ms: optionalNum(value, "firstTokenP50Ms"),
    firstTokenP95Ms: optionalNum(value, "firstTokenP95Ms"),
    answerP50Ms: optionalNum(value, "answerP50Ms"),
    answerP95Ms: optionalNum(value, "answerP95Ms"),
  };
}

function passage(value: unknown): RetrievedPassage {
  if (!isObject(value)) throw new Malformed("sources");
  return {
    citation: text(value, "citation"),
    documentId: text(value, "documentId", ""),
    title: text(value, "title", ""),
    excerpt: text(value, "excerpt", ""),
    paragraph: num(value, "paragraph", 0),
  };
}

export function readWindowMode(p: Fields): WindowModePayload {
  return { stealth: flag(p, "stealth"), clickThrough: flag(p, "clickThrough"), hidden: flag(p, "hidden"), bgOpacity: num(p, "bgOpacity") };
}

const readers: { [T in CopilotEventType]: (p: Fields) => Extract<CopilotEvent, { type: T }>["payload"] } = {
  sessionMetrics: (p) => ({ metrics: readSessionMetrics(p.metrics) }),
  sessionState: (p) => ({ state: text(p, "state") }),
  audioMeter: (p) => ({
    micRms: num(p, "micRms", 0),
    loopbackRms: num(p, "loopbackRms", 0),
    speechProbability: num(p, "speechProbability", 0),
    speechBufferedMs: num(p, "speechBufferedMs", 0),
  }),
  vadStatus: (p) => p,
  transcriptPartial: (p) => ({ segmentId: text(p, "segmentId"), source: source(p), text: text(p, "text") }),
  transcriptFinal: (p) => ({ segmentId: text(p, "segmentId", ""), turnSeq: optionalNum(p, "turnSeq"), source: source(p), text: text(p, "text") }),
  generationStarted: (p) => ({
    requestId: text(p, "requestId"),
    turnSeq: num(p, "turnSeq", 0),
    mode: text(p, "mode", "teleprompter"),
    provider: text(p, "provider", ""),
    model: text(p, "model", ""),
  }),
  knowledgeRetrieved: (p) => {
    if (!Array.isArray(p.sources)) throw new Malformed("sources");
    return { requestId: text(p, "requestId"), sources: p.sources.map(passage) };
  },
  transcriptCorrected: (p) => ({ turnSeq: num(p, "turnSeq"), text: text(p, "text") }),
  tokenDelta: (p) => ({ requestId: text(p, "requestId"), seq: num(p, "seq"), delta: text(p, "delta") }),
  generationCompleted: (p) => ({ requestId: text(p, "requestId"), ttftMs: optionalNum(p, "ttftMs"), totalMs: optionalNum(p, "totalMs") }),
  generationCancelled: (p) => ({ requestId: text(p, "requestId"), reason: text(p, "reason", "") }),
  generationFailed: (p) => ({ requestId: text(p, "requestId"), error: p.error }),
  providerSwitched: (p) => ({ layer: text(p, "layer"), from: text(p, "from", ""), to: text(p, "to", ""), reason: text(p, "reason", "") }),
  windowModeChanged: readWindowMode,
  uiAction: (p) => ({ action: text(p, "action") }),
  systemAlert: (p) => ({ level: text(p, "level"), code: text(p, "code", "generic"), message: text(p, "message", "") }),
};

/** The event, or null (logged) when its type is unknown or a field has the wrong type. */
export function readCopilotEvent(value: unknown): CopilotEvent | null {
  if (!isObject(value) || typeof value.type !== "string" || !Object.hasOwn(readers, value.type)) {
    diagnostic("copilot-event of unknown type dropped");
    return null;
  }
  const type = value.type as CopilotEventType;
  if (!isObject(value.payload)) {
    diagnostic(`copilot-event ${type} without a payload dropped`);
    return null;
  }
  try {
    return { type, payload: readers[type](value.payload) } as CopilotEvent;
  } catch (failure) {
    if (!(failure instanceof Malformed)) throw failure;
    diagnostic(`copilot-event ${type} dropped: field ${failure.message} has the wrong type`);
    return null;
  }
}
