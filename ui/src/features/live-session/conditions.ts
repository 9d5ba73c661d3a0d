// When the answer area's actions may run, from the live-session store and the
// present configuration.
import type { AssistantConfig } from "../../foundation/client/records";
import { sessionFinalizing, type LiveSessionState, type TranscriptEntry } from "../../foundation/stores/live-session";

/** The configured answer limit is reached (0 means no limit). */
export function answerLimitReached(s: LiveSessionState, config: AssistantConfig): boolean {
  return config.generationLimit > 0 && (s.metrics?.generationJobs ?? 0) >= config.generationLimit;
}

const generationOff = (s: LiveSessionState) => s.metrics?.generationEnabled === false;

/** Modes that make no spoken answer, so nothing to revise or guide. */
export const withoutRevisions = (mode: string) => mode === "meeting" || mode === "translate" || mode === "teleprompter";

export function revisionsEnabled(s: LiveSessionState, config: AssistantConfig): boolean {
  return (
    s.state !== "Stopped" && s.state !== "Generating" && !sessionFinalizing(s) && !generationOff(s) &&
    s.answerQuestion === s.interviewerQuestion && !answerLimitReached(s, config)
  );
}

export function directionEnabled(s: LiveSessionState, config: AssistantConfig): boolean {
  return (
    s.state !== "Stopped" && s.state !== "Arming" && !sessionFinalizing(s) && !generationOff(s) &&
    s.interviewerQuestion !== "" && !answerLimitReached(s, config)
  );
}

/** The last source entry, when it carries a turn to correct. */
export function correctionTarget(s: LiveSessionState): TranscriptEntry | null {
  if (s.state === "Stopped") return null;
  for (let i = s.transcriptLog.length - 1; i >= 0; i--) {
    const entry = s.transcriptLog[i];
    if (entry.source === "interviewer") return entry.turnSeq ? entry : null;
  }
  return null;
}

export const sourceLabel = (entry: TranscriptEntry) => (entry.source === "candidate" ? "Mikrofon" : "Audio sistem");

/** The meeting transcript as copied: "label: text", one blank line between entries. */
export function transcriptCopyText(log: readonly TranscriptEntry[], translate: (text: string) => string): string {
  return log.map((entry) => `${translate(sourceLabel(entry))}: ${entry.text}`).join("\n\n");
}
