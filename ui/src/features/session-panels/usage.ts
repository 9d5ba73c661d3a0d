// The usage panel's figures, computed from the latest session's metrics.
import type { SessionMetrics } from "../../foundation/client/copilot-event";

export const limitChoices = [0, 10, 25, 50, 100] as const;

/** The offered limits, with a configured one that is none of them added after. */
export const limitOptions = (configured: number): number[] =>
  (limitChoices as readonly number[]).includes(configured) ? [...limitChoices] : [...limitChoices, configured];

const n = (v: number | null | undefined) => (typeof v === "number" && Number.isFinite(v) ? v : 0);
export const minutes = (ms: number | null | undefined) => (n(ms) / 60000).toFixed(1);
export const seconds = (ms: number | null | undefined) => (n(ms) / 1000).toFixed(1);
export const latency = (ms: number | null | undefined) => (typeof ms === "number" ? `${(ms / 1000).toFixed(2)} s` : "—");
export const completedTexts = (m: Partial<SessionMetrics>) => Math.max(0, n(m.sttCompleted) - n(m.emptyTranscripts));
export const unreportedAttempts = (m: Partial<SessionMetrics>) => Math.max(0, n(m.generationRequests) - n(m.usageReports));
export { n as figure };
