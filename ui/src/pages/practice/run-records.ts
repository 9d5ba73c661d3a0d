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
export interface PracticeFeedback {
  items: PracticeFeedbackItem[];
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
  feedback: PracticeFeedback | null;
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

/** The estimated delivery of one answer: whole seconds, words per minute ("—" without a duration), long pauses. */
export function deliveryList(answer: string, delivery: PracticeDelivery): { seconds: number; wordsPerMinute: number | null; pauses: number } {
  const trimmed = answer.trim();
  const words = trimmed === "" ? 0 : trimmed.split(/\s+/u).length;
  return {
    seconds: Math.round(delivery.durationMs / 1000),
    wordsPerMinute: delivery.durationMs === 0 ? null : Math.round((words * 60_000) / delivery.durationMs),
    pauses: delivery.longPauses,
  };
}
