// The follow-up rule of a run: at most two, never right after a follow-up,
// and never one the run already plans.
export const maxFollowUps = 2;

export interface FollowUpTracker {
  count: number;
  /** The index of the question after which the last follow-up was inserted. */
  position: number;
}

export const freshTracker = (): FollowUpTracker => ({ count: 0, position: -2 });

/** Whether to ask after answering the question at `index`. */
export function mayAskFollowUp(tracker: FollowUpTracker, index: number): boolean {
  return tracker.count < maxFollowUps && tracker.position !== index - 1;
}

/** The question list with the follow-up after `index`, or nothing when it repeats a question. */
export function insertFollowUp(
  questions: readonly string[],
  index: number,
  followUp: string | null,
  tracker: FollowUpTracker,
): { questions: string[]; tracker: FollowUpTracker } | null {
  if (followUp === null) return null;
  const wanted = followUp.trim().toLowerCase();
  if (questions.some((question) => question.toLowerCase() === wanted)) return null;
  const next = [...questions];
  next.splice(index + 1, 0, followUp);
  return { questions: next, tracker: { count: tracker.count + 1, position: index } };
}
