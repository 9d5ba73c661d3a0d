// One answer at a time: the current request's deltas are collected and fed to
// the tag parser once per display frame, so a burst of pieces costs one parse
// and one store update.
import { createAnswerTagParser, emptyAnswer } from "../../answer/tag-parser";
import { currentLocale } from "../../i18n/locale-store";
import { t } from "../../i18n/translate";
import { assistantConfig } from "../assistant-config";
import { defaultAssistantConfig } from "../default-assistant-config";
import { initialLiveSession, liveSession } from "./state";
import { onDataWipe } from "../../data-wipe";

export interface FrameClock {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const browserClock: FrameClock =
  typeof requestAnimationFrame === "function"
    ? { request: (callback) => requestAnimationFrame(callback), cancel: (handle) => cancelAnimationFrame(handle) }
    : { request: (callback) => window.setTimeout(callback, 16) as unknown as number, cancel: (handle) => window.clearTimeout(handle) };

let clock: FrameClock = browserClock;

/** Tests drive the frames by hand. */
export function setFrameClock(next: FrameClock | null): void {
  clock = next ?? browserClock;
}

const parser = createAnswerTagParser();
let pending: string[] = [];
let scheduled: number | null = null;
// The highest accepted sequence number; the store's copy (and the end of
// "preparing") follows at each flush, so a burst of deltas notifies the views once.
let acceptedSeq = -1;

export const maxScreenResults = 10;
export const generationFailedText = "Generation failed. Try again.";

function dropPending(): void {
  if (scheduled !== null) clock.cancel(scheduled);
  scheduled = null;
  pending = [];
}

function feedPending(): void {
  if (pending.length === 0) return;
  const text = pending.length === 1 ? pending[0] : pending.join("");
  pending = [];
  parser.feed(text);
}

function flush(): void {
  scheduled = null;
  if (pending.length === 0) return;
  feedPending();
  const accepted = { lastSeq: acceptedSeq, preparingAnswer: false };
  if (liveSession.getState().generationMode !== "vision") liveSession.setState({ ...accepted, currentAnswer: parser.getAnswer() });
  else liveSession.setState(accepted);
}

const isCurrent = (requestId: string) => requestId === liveSession.getState().currentRequestId;

export function startGeneration(requestId: string, turnSeq: number, mode = "teleprompter"): void {
  dropPending();
  parser.reset();
  acceptedSeq = -1;
  const common = { state: "Generating" as const, currentRequestId: requestId, generationMode: mode, lastSeq: -1, preparingAnswer: true, generationError: null };
  if (mode === "vision") {
    liveSession.setState(common);
    return;
  }
  liveSession.setState((s) => ({
    ...common,
    currentTurnSeq: turnSeq,
    knowledgeSources: [],
    transcriptNeedsRefresh: false,
    currentAnswer: emptyAnswer,
    answerQuestion: s.interviewerQuestion,
    answerConfig: assistantConfig.getState().config,
  }));
}

export function bufferTokenDelta(requestId: string, seq: number, delta: string): void {
  if (!isCurrent(requestId) || seq <= acceptedSeq) return;
  pending.push(delta);
  acceptedSeq = seq;
  scheduled ??= clock.request(flush);
}

// A vision answer is whole when its last tag is closed and only white space follows.
const completeScreenResult = /<\/(script|points|note)>\s*$/i;

export function completeGeneration(requestId: string): void {
  if (!isCurrent(requestId)) return;
  if (scheduled !== null) clock.cancel(scheduled);
  scheduled = null;
  feedPending();
  const answer = parser.getAnswer();
  const s = liveSession.getState();
  const done = { state: "Showing" as const, preparingAnswer: false, currentRequestId: null, lastSeq: acceptedSeq };
  if (s.generationMode !== "vision") {
    liveSession.setState({ ...done, currentAnswer: answer });
  } else if (completeScreenResult.test(answer.raw)) {
    liveSession.setState({ ...done, generationError: null, technicalResults: [{ id: requestId, answer }, ...s.technicalResults].slice(0, maxScreenResults) });
  } else {
    liveSession.setState({ ...done, generationError: t("error.screenResultIncomplete") });
  }
}

export function cancelGeneration(requestId: string): void {
  if (!isCurrent(requestId)) return;
  dropPending();
  liveSession.setState({ state: "Listening", preparingAnswer: false, currentRequestId: null });
}

export function failGeneration(requestId: string, message?: string | null): void {
  if (!isCurrent(requestId)) return;
  dropPending();
  liveSession.setState({ state: "Showing", preparingAnswer: false, currentRequestId: null, generationError: message || generationFailedText });
}

/** Back to the initial live state; the window modes, the warning and the provider names stay. */
export function resetSession(): void {
  dropPending();
  parser.reset();
  acceptedSeq = -1;
  const { isGhost, isStealth, stealthWarning, activeProvider, activeModel } = liveSession.getState();
  liveSession.setState(
    { ...initialLiveSession(), answerConfig: defaultAssistantConfig(currentLocale()), isGhost, isStealth, stealthWarning, activeProvider, activeModel },
    true,
  );
}
onDataWipe(resetSession);

// A session belongs to one profile and one plan: when either changes, the page
// starts afresh. The first configuration a page learns is no change.
assistantConfig.subscribe(({ config }, previous) => {
  if (!previous.loaded) return;
  if (config.profileId !== previous.config.profileId || config.interviewPlanId !== previous.config.interviewPlanId) resetSession();
});
