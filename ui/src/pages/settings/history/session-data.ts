// The records the History tab reads, and what it derives from one session's
// loaded messages and details.
import type { HistoryEntry, MessageRecord, SessionDetails, SessionRecord } from "../../../foundation/client/records";

export type { HistoryEntry, MessageRecord, SessionRecord };
export type Details = SessionDetails;

/** The profile review is offered for ended interview or technical sessions with the user's own speech. */
export const reviewable = (entry: HistoryEntry, messages: readonly MessageRecord[]) =>
  (entry.mode === "interview" || entry.mode === "technical") && entry.session.endedAt !== null && messages.some((m) => m.role === "candidate");

/** A correction newer than every stored answer: the answers were made from other words. */
export function correctedAfterAnswers(messages: readonly MessageRecord[], details: Details): boolean {
  const corrected = Math.max(0, ...details.corrections.map((c) => c.updatedAt));
  if (corrected === 0) return false;
  const answered = Math.max(0, ...messages.filter((m) => m.role === "assistant").map((m) => m.createdAt));
  return corrected > answered;
}
