// The practice records as the page exchanges them with the core.
export interface PracticeDelivery {
  durationMs: number;
  speakingMs: number;
  longPauses: number;
}
export interface PracticeTurn {
  question: string;
  answer: string;
  delivery: PracticeDelivery | null;
}
export type PracticeVerdict = "answersQuestion" | "partial" | "notAnswering";
export interface PracticeFeedbackItem {
  verdict: PracticeVerdict | null;
  strength: string;
  improvement: string;
  evidence: string | null;
}
export interface PracticeSetup {
  language: string;
  focus: string;
  position: string;
  company: string;
  profileId: string | null;
  planId: string | null;
  analysis: { analysisId: string; fingerprint: string; requirementIds: string[]; topics: string[] } | null;
}
export interface PracticeRun {
  id: string;
  startedAt: number;
  setup: PracticeSetup;
  turns: PracticeTurn[];
  previous: { turn: number; answer: string }[];
  feedback: { items: PracticeFeedbackItem[] } | null;
}
export interface PracticeRunSummary {
  id: string;
  position: string;
  company: string;
  startedAt: number;
  answerCount: number;
}
export interface PracticeBankQuestion {
  id: string;
  question: string;
  company: string;
  position: string;
  stage: string;
}

/** The plan id of the window's address, decoded to the exact text the core was given. */
export function planIdOf(search: string): string | null {
  return new URLSearchParams(search).get("plan");
}

/** Speaking figures of one answer: minutes:seconds, the speech share, long pauses. */
export function deliveryFigures(delivery: PracticeDelivery): { length: string; speechShare: number; pauses: number } {
  const seconds = Math.floor(delivery.durationMs / 1000);
  const length = `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
  const speechShare = delivery.durationMs > 0 ? Math.round((delivery.speakingMs * 100) / delivery.durationMs) : 0;
  return { length, speechShare, pauses: delivery.longPauses };
}

/** The run as saved: the turns, the earlier answers of retried turns and the review. */
export function savedRun(
  identity: { id: string; startedAt: number },
  setup: PracticeSetup,
  turns: PracticeTurn[],
  previous: Map<number, string>,
  feedback: PracticeRun["feedback"],
): PracticeRun {
  return {
    id: identity.id,
    startedAt: identity.startedAt,
    setup,
    turns,
    previous: [...previous].map(([turn, answer]) => ({ turn, answer })),
    feedback,
  };
}
