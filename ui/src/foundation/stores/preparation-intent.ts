// Where the user was sent to complete missing preparation; kept in local
// storage for two hours so the other window can follow it.
import type { AssistantConfig } from "../client/records";
import { createStore } from "../store/store";
import { onStorageChange, readJson, removeKey, writeJson } from "../storage";
import { onDataWipe } from "../data-wipe";

export const preparationIntentKey = "parlune_preparation_v1";
const maxAgeMs = 7_200_000;
const fields = ["name", "resumeDigest", "jobTitle", "position", "vacancy", "plan", "analysis"] as const;

export interface PreparationIntent {
  id: string;
  target: "profile" | "interviews";
  profileId: string | null;
  planId: string | null;
  field: (typeof fields)[number];
  createdAt: number;
  /** The user came from a plan's job analysis and goes back there. */
  returnToAnalysis?: boolean;
}

export const preparationIntent = createStore<{ intent: PreparationIntent | null }>({ intent: null });

export function buildPreparationIntent(config: AssistantConfig, missing: readonly string[]): PreparationIntent {
  const toProfile = missing.includes("profile") || missing.includes("experience") || !config.interviewPlanId;
  const field: PreparationIntent["field"] = toProfile
    ? missing.includes("profile") ? "name" : missing.includes("experience") ? "resumeDigest" : "jobTitle"
    : missing.includes("plan") ? "plan" : missing.includes("position") ? "position" : "vacancy";
  return {
    id: crypto.randomUUID(),
    target: toProfile ? "profile" : "interviews",
    profileId: config.profileId,
    planId: config.interviewPlanId,
    field,
    createdAt: Date.now(),
  };
}

const nullOrString = (value: unknown) => value === null || typeof value === "string";

/** A stored value counts only when it is well formed, not from the future and at most two hours old. */
export function parsePreparationIntent(value: unknown, now = Date.now()): PreparationIntent | null {
  if (typeof value !== "object" || value === null) return null;
  const v = value as Record<string, unknown>;
  const valid =
    (v.target === "profile" || v.target === "interviews") &&
    typeof v.id === "string" &&
    typeof v.createdAt === "number" &&
    Number.isFinite(v.createdAt) &&
    v.createdAt <= now &&
    now - v.createdAt <= maxAgeMs &&
    nullOrString(v.profileId) &&
    nullOrString(v.planId) &&
    (fields as readonly unknown[]).includes(v.field) &&
    (v.returnToAnalysis === undefined || typeof v.returnToAnalysis === "boolean");
  return valid ? (value as PreparationIntent) : null;
}

export function setPreparationIntent(intent: PreparationIntent): void {
  preparationIntent.setState({ intent });
  writeJson(preparationIntentKey, intent);
}

export function clearPreparationIntent(): void {
  removeKey(preparationIntentKey);
  preparationIntent.setState({ intent: null });
}
onDataWipe(clearPreparationIntent);

const reread = () => preparationIntent.setState({ intent: parsePreparationIntent(readJson(preparationIntentKey)) });

let following = false;

/** Loads once and then rereads whenever another window changes the key. */
export function followPreparationIntent(): void {
  if (following) return;
  following = true;
  reread();
  onStorageChange((key) => {
    if (key === preparationIntentKey) reread();
  });
}
