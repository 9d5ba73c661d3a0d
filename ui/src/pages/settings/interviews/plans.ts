// The Agenda screen's rules over plans: which are listed and in what order,
// how one is copied, and the labels that depend on the session type.
import type { InterviewPlan, Locale } from "../../../foundation/client/records";

// Chosen by language directly: "Selesai" is "Resolved" for a support ticket.
const statusTexts: Record<InterviewPlan["status"], [string, string]> = {
  draft: ["Rencana", "Planned"],
  scheduled: ["Terjadwal", "Scheduled"],
  completed: ["Selesai", "Complete"],
  cancelled: ["Dibatalkan", "Cancelled"],
};
export const statusLabel = (status: InterviewPlan["status"], locale: Locale) =>
  statusTexts[status][locale === "id-ID" ? 0 : 1];
export const planStatuses = Object.keys(statusTexts) as InterviewPlan["status"][];

export const checklist = [
  { key: "profile", label: "Profil & pengalaman" },
  { key: "company", label: "Riset perusahaan" },
  { key: "questions", label: "Pertanyaan untuk interviewer" },
  { key: "audio", label: "Audio & overlay" },
] as const;

export const sessionModes = [
  ["interview", "Interview"], ["technical", "Interview teknis"], ["meeting", "Catat rapat"], ["presentation", "Presentasi"],
  ["sales", "Sales"], ["client", "Klien"], ["support", "Dukungan"], ["casual", "Percakapan"],
] as const;

export const isInterviewLike = (plan: InterviewPlan) =>
  plan.sessionMode === undefined || plan.sessionMode === "interview" || plan.sessionMode === "technical";

/**
 * Why a plan cannot be saved now, as an Indonesian source text; null when it can
 * (or is only waiting on work in flight).
 */
export function saveBlocker(plan: InterviewPlan, { session, desktop }: { session: boolean; desktop: boolean }): string | null {
  if (!desktop) return "Simpan rencana dari aplikasi desktop.";
  if (session) return "Akhiri sesi sebelum menyimpan perubahan. Draft tetap tersedia.";
  if (plan.profileId.trim() === "") return "Pilih profil dahulu.";
  if (plan.title.trim() === "") return "Isi judul rencana dahulu.";
  if (plan.position.trim() === "") return "Isi posisi yang dilamar dahulu.";
  return null;
}

export const isInactive = (plan: InterviewPlan) => plan.status === "completed" || plan.status === "cancelled";

/** The active profile's plans (every plan without one), soonest first, unscheduled last. */
export function listedPlans(plans: readonly InterviewPlan[], activeProfileId: string | null): InterviewPlan[] {
  const when = (plan: InterviewPlan) => plan.scheduledAt ?? Number.MAX_SAFE_INTEGER;
  return plans.filter((p) => !activeProfileId || p.profileId === activeProfileId).sort((a, b) => when(a) - when(b));
}

export function duplicatePlan(plan: InterviewPlan, locale: Locale): InterviewPlan {
  return {
    ...plan,
    id: crypto.randomUUID(),
    title: `${plan.title} | ${locale === "id-ID" ? "salinan" : "copy"}`,
    status: "draft",
    scheduledAt: null,
    followUp: "",
    createdAt: 0,
    updatedAt: 0,
  };
}

/** Choosing a profile drops the introduction script and fills an empty role from it. */
export function withProfile(plan: InterviewPlan, profileId: string, jobTitle: string): Partial<InterviewPlan> {
  return { profileId, introductionScriptId: null, ...(plan.position === "" ? { position: jobTitle } : {}) };
}

/** Ticked checklist keys in the order they were ticked. */
export const toggledPreparation = <K extends string>(ticked: readonly K[], key: K, on: boolean): K[] =>
  on ? (ticked.includes(key) ? [...ticked] : [...ticked, key]) : ticked.filter((k) => k !== key);
