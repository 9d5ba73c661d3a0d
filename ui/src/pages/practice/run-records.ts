// Helpers over the practice records the page exchanges with the core.
export type { PracticeDelivery, PracticeTurn, PracticeVerdict, PracticeFeedbackItem, PracticeFeedback, PracticeSetup, PracticeRun, PracticeRunSummary, PracticeBankQuestion } from "../../foundation/client/records";
import type { PracticeDelivery } from "../../foundation/client/records";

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
