// The context budget line under the profile editor.
import type { Locale, Profile } from "../../../foundation/client/records";
import { pick } from "../../../foundation/i18n/use-locale";

export interface TokenBudget {
  total: { count: number; limit: number };
  isValid: boolean;
}

export const budgetWarningTokens = 5400;

const watched = ["resumeDigest", "resumeContent", "jobDescription", "notes", "customInstructions"] as const;

/** The budget is asked for only when some counted text is filled in. */
export const budgetWatched = (profile: Profile) => watched.some((key) => profile[key].trim() !== "");
export const isBlankBudget = (profile: Profile) => !budgetWatched(profile);

export function budgetLine(locale: Locale, budget: TokenBudget | null): { text: string; over: boolean; warning: boolean } {
  const limit = pick(locale, "6.000 token", "6,000 tokens");
  const context = pick(locale, "Konteks", "Context");
  if (budget === null) return { text: `${context} ${pick(locale, "maks.", "max.")} ${limit}`, over: false, warning: false };
  const count = budget.total.count.toLocaleString(locale);
  return {
    text: `${context} ${count} / ${limit}`,
    over: !budget.isValid,
    warning: budget.total.count >= budgetWarningTokens,
  };
}
