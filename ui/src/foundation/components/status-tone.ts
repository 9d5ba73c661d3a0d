export type StatusTone = "success" | "active" | "waiting" | "danger" | "neutral";

const tones: Record<string, StatusTone> = {
  completed: "success", ready: "success", connected: "success", enabled: "success",
  active: "active", scheduled: "active", processing: "active", checking: "active",
  pending: "waiting", created: "waiting", review: "waiting", missing: "waiting", warning: "waiting",
  failed: "danger", error: "danger", expired: "danger",
};

/** Matching is exact: another letter case is neutral. */
export const statusTone = (status: string): StatusTone => (Object.hasOwn(tones, status) ? tones[status] : "neutral");
