// What the job analysis section derives from the core's view: the scope its
// answers belong to, freshness, the shown selection and the error text.
import { genericErrorText, tError } from "../../foundation/i18n/translate";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";

export type { AnalysisEvidence, AnalysisRequirement, JobAnalysis, JobAnalysisView, RequirementStatus } from "../../foundation/client/records";
import type { JobAnalysis, JobAnalysisView, RequirementStatus } from "../../foundation/client/records";

export const maxPracticeTopics = 4;

export const statusOrder: readonly RequirementStatus[] = ["supported", "clarify", "unverified"];

/** Everything an answer depends on; an answer is shown only while its scope is current. */
export function analysisScope(parts: {
  planId: string;
  profileId: string;
  planUpdatedAt: number;
  profileUpdatedAt: number | null;
  savedClean: boolean;
  locale: string;
  signedIn: boolean;
  email: string | null;
  accessMode: string;
}): string {
  const p = parts;
  return JSON.stringify([p.planId, p.profileId, p.planUpdatedAt, p.profileUpdatedAt, p.savedClean, p.locale, p.signedIn, p.email, p.accessMode]);
}

export const isFresh = (view: JobAnalysisView | null, savedClean: boolean): boolean =>
  savedClean && !!view?.analysis && view.fingerprint === view.analysis.fingerprint;

/** The local ticks while they belong to the shown analysis, else what the analysis stored. */
export function shownSelection(analysis: JobAnalysis, local: { analysisId: string; ids: string[] } | null): string[] {
  return local && local.analysisId === analysis.id ? local.ids : analysis.selectedIds;
}

/** A tick appends, an untick removes; a fifth tick changes nothing. */
export function toggledSelection(selected: readonly string[], id: string, on: boolean): string[] {
  if (!on) return selected.filter((s) => s !== id);
  if (selected.includes(id) || selected.length >= maxPracticeTopics) return [...selected];
  return [...selected, id];
}

/** The reason key in a core error's details ("analysis.busy" gives "busy"). */
export function analysisReason(failure: unknown): string | null {
  const details = typeof failure === "object" && failure !== null ? (failure as { details?: unknown }).details : undefined;
  if (typeof details !== "string") return null;
  return /analysis\.([a-z]+)/.exec(details)?.[1] ?? null;
}

/** The text of a reason key, or nothing for a key without text. */
export function issueText(issue: string): string | null {
  const id = `error.analysis.${issue}`;
  const text = tError(id);
  return text === id ? null : text;
}

/** A reason's own text; a reason without one (such as "plan") shows the general error text, never its id. */
export function analysisErrorText(failure: unknown): string {
  const reason = analysisReason(failure);
  if (reason === null) return scrubbedErrorText(failure);
  return issueText(reason) ?? generalErrorText();
}

export const generalErrorText = () => genericErrorText("error.internal") ?? "";
