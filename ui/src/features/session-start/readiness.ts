// Whether a live session can start with the chosen engines, keys, model and
// audio device, and which interview preparation is missing.
import type {
  AccountStatus, AppPreferences, AssistantConfig, InterviewPlan, LocalModelStatus, Profile, ProviderKeyStatus,
} from "../../foundation/client/records";

export interface Readiness {
  ready: boolean;
  reason: string | null;
  target: "account" | "providers" | "audio" | null;
  hasAnswer: boolean;
  hasTranscription: boolean;
  local: boolean;
}

export interface ReadinessInputs {
  config: AssistantConfig;
  preferences: AppPreferences | null;
  keys: ProviderKeyStatus[];
  models: LocalModelStatus[];
  loopbackAvailable: boolean;
  account: AccountStatus | null;
}

/** A chosen device must still be listed; with none chosen, any listed device will do. */
export function loopbackAvailable(preferences: AppPreferences | null, devices: string[]): boolean {
  if (!preferences) return false;
  return preferences.loopbackDevice ? devices.includes(preferences.loopbackDevice) : devices.length > 0;
}

export function sessionReadiness({ config, preferences, keys, models, loopbackAvailable: loopback, account }: ReadinessInputs): Readiness {
  const managed = config.accessMode === "managedPreview";
  const signedIn = account?.signedIn === true;
  const keyFor = (provider: string) => keys.some((k) => k.provider === provider && k.hasKey);
  const hasAnswer = managed ? signedIn : preferences !== null && keyFor(preferences.answerProvider);
  const local = !managed && preferences?.transcriptionEngine === "localWhisper";
  const model = models.find((m) => m.model === preferences?.localWhisperModel);
  const hasTranscription = managed
    ? signedIn
    : local ? model?.installed === true && model.cpuSupported === true : preferences !== null && keyFor(preferences.transcriptionEngine);

  let reason: string | null = null;
  let target: Readiness["target"] = null;
  const because = (text: string, to: Readiness["target"]) => {
    reason = text;
    target = to;
  };
  if (!preferences) because("Memeriksa pengaturan", null);
  else if (managed && !signedIn) because("Masuk ke akun Parlune", "account");
  else if (hasTranscription && !hasAnswer && config.mode !== "meeting") because("Hubungkan mesin jawaban AI", "providers");
  else if (hasTranscription && !loopback) because("Pilih perangkat audio", "audio");
  else if (hasTranscription) reason = null;
  else if (local && model?.cpuSupported === false) because("CPU tidak mendukung model lokal", "audio");
  else if (local) because("Unduh model lokal yang dipilih", "audio");
  else because("Hubungkan mesin transkripsi", "providers");

  return { ready: config.mode === "teleprompter" || reason === null, reason, target, hasAnswer, hasTranscription, local };
}

export type PreparationIssue = "profile" | "experience" | "position" | "plan" | "vacancy";

export const preparationIssueTexts: Record<PreparationIssue, string> = {
  profile: "Profil aktif belum dipilih",
  experience: "CV atau pengalaman belum diisi",
  position: "Posisi tujuan belum diisi",
  plan: "Rencana wawancara tidak tersedia",
  vacancy: "Deskripsi lowongan belum diisi",
};

const blank = (text: string | undefined) => (text ?? "").trim() === "";

export function preparationIssues(config: AssistantConfig, profiles: Profile[], plans: InterviewPlan[]): PreparationIssue[] {
  if (config.mode !== "interview" && config.mode !== "technical") return [];
  const issues: PreparationIssue[] = [];
  const profile = profiles.find((p) => p.id === config.profileId);
  if (!profile) issues.push("profile");
  else {
    if (blank(profile.resumeDigest) && blank(profile.resumeContent) && blank(profile.notes)) issues.push("experience");
    if (blank(profile.jobTitle) && !config.interviewPlanId) issues.push("position");
  }
  if (config.interviewPlanId) {
    const plan = plans.find((p) => p.id === config.interviewPlanId && p.profileId === config.profileId);
    if (!plan) issues.push("plan");
    else {
      if (blank(plan.position)) issues.push("position");
      if (blank(plan.vacancy) && blank(profile?.jobDescription)) issues.push("vacancy");
    }
  }
  return issues;
}
