// Interview plans and companies with their edit drafts.
import { insideDesktop } from "../bridge/desktop";
import {
  companyDelete, companyList, companySave, interviewDelete, interviewList, interviewSave, teleprompterSelect,
} from "../client/commands";
import { listenForPage } from "../client/events";
import { unlessNotOffered } from "../client/not-offered";
import type { CompanyProfile, InterviewPlan } from "../client/records";
import { assistantConfig, saveAssistantConfig } from "./assistant-config";
import { createStore } from "../store/store";
import { preparationIntent } from "./preparation-intent";
import { onDataWipe } from "../data-wipe";

export interface Draft<T> {
  value: T;
  dirty: boolean;
}

export interface InterviewsState {
  privacyRevision: number;
  plans: InterviewPlan[];
  companies: CompanyProfile[];
  loaded: boolean;
  section: "plans" | "companies";
  introductionTargetPlanId: string | null;
  editingPlanId: string | null;
  editingCompanyId: string | null;
  planPreparationId: string | null;
  planDrafts: Record<string, Draft<InterviewPlan>>;
  companyDrafts: Record<string, Draft<CompanyProfile>>;
}

const empty = {
  plans: [],
  companies: [],
  loaded: false,
  section: "plans" as const,
  introductionTargetPlanId: null,
  editingPlanId: null,
  editingCompanyId: null,
  planPreparationId: null,
  planDrafts: {},
  companyDrafts: {},
};

export const interviews = createStore<InterviewsState>({ privacyRevision: 0, ...empty });

// A later load or save discards the answer of an earlier load.
let loadNumber = 0;

export const planInactiveError = "Ubah status rencana sebelum menggunakannya kembali.";
export const introductionTargetChangedError =
  "Naskah tersimpan, tetapi rencana asal sudah berubah. Pilih naskah melalui rencana interview.";

export function newInterviewPlan(profileId = "", position = "", scheduled = false): InterviewPlan {
  const config = assistantConfig.getState().config;
  return {
    sessionMode: "interview",
    id: crypto.randomUUID(),
    profileId,
    companyId: null,
    introductionScriptId: null,
    title: "",
    position,
    vacancy: "",
    stage: "HR",
    format: "online",
    scheduledAt: null,
    timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone,
    durationMinutes: 60,
    location: "",
    meetingUrl: "",
    interviewer: "",
    notes: "",
    questions: "",
    followUp: "",
    status: scheduled ? "scheduled" : "draft",
    sourceLanguage: config.sourceLanguage,
    answerLanguage: config.answerLanguage,
    translationLanguage: config.translationLanguage,
    translations: config.translations,
    answerStyle: config.answerStyle,
    answerLength: config.answerLength,
    preparation: [],
    createdAt: 0,
    updatedAt: 0,
  };
}

export function newCompany(): CompanyProfile {
  return {
    id: crypto.randomUUID(),
    name: "",
    location: "",
    website: "",
    industry: "",
    about: "",
    products: "",
    researchNotes: "",
    sourceUrls: [],
    researchedOn: "",
    createdAt: 0,
    updatedAt: 0,
  };
}

export async function loadInterviews(): Promise<void> {
  if (!insideDesktop()) {
    interviews.setState({ loaded: true });
    return;
  }
  const number = ++loadNumber;
  const [plans, companies] = await Promise.all([
    unlessNotOffered("interview_list", interviewList(), []),
    unlessNotOffered("company_list", companyList(), []),
  ]);
  if (number === loadNumber) interviews.setState({ plans, companies, loaded: true });
}

export function editPlan(plan: InterviewPlan, dirty = true): void {
  interviews.setState((s) => ({
    planDrafts: { ...s.planDrafts, [plan.id]: { value: plan, dirty } },
    editingPlanId: plan.id,
    section: "plans",
  }));
}

export function editCompany(company: CompanyProfile, dirty = true): void {
  interviews.setState((s) => ({
    companyDrafts: { ...s.companyDrafts, [company.id]: { value: company, dirty } },
    editingCompanyId: company.id,
    section: "companies",
  }));
}

const without = <T,>(map: Record<string, T>, id: string): Record<string, T> => {
  const { [id]: _dropped, ...rest } = map;
  return rest;
};

/** Sets the assistant up for the plan, and shows its introduction script when it has one. */
export async function applyPlan(plan: InterviewPlan): Promise<void> {
  if (plan.status === "completed" || plan.status === "cancelled") throw new Error(planInactiveError);
  await saveAssistantConfig({
    mode: plan.sessionMode ?? "interview",
    profileId: plan.profileId,
    interviewPlanId: plan.id,
    sourceLanguage: plan.sourceLanguage,
    answerLanguage: plan.answerLanguage,
    translationLanguage: plan.translationLanguage,
    translations: plan.translations,
    answerStyle: plan.answerStyle,
    answerLength: plan.answerLength,
  });
  if (plan.introductionScriptId) await teleprompterSelect(plan.profileId, plan.introductionScriptId);
}

export async function savePlan(plan: InterviewPlan): Promise<void> {
  await interviewSave(plan);
  const number = ++loadNumber;
  const plans = await interviewList();
  if (number === loadNumber) interviews.setState({ plans });
  const stored = plans.find((p) => p.id === plan.id) ?? plan;
  interviews.setState((s) => ({ planDrafts: { ...s.planDrafts, [plan.id]: { value: stored, dirty: false } } }));
  // Only a preflight's way here uses the plan: a return to the analysis must not rewrite the configuration.
  const intent = preparationIntent.getState().intent;
  const preflight = intent?.field === "plan" || intent?.field === "position" || intent?.field === "vacancy";
  if (intent?.target === "interviews" && preflight && (intent.planId === plan.id || intent.field === "plan")) {
    await applyPlan(stored);
  }
}

export async function saveCompany(company: CompanyProfile): Promise<void> {
  await companySave(company);
  const number = ++loadNumber;
  const companies = await companyList();
  if (number === loadNumber) interviews.setState({ companies });
  const stored = companies.find((c) => c.id === company.id) ?? company;
  interviews.setState((s) => ({ companyDrafts: { ...s.companyDrafts, [company.id]: { value: stored, dirty: false } } }));
}

export async function removePlan(id: string): Promise<void> {
  await interviewDelete(id);
  interviews.setState((s) => ({
    planDrafts: without(s.planDrafts, id),
    editingPlanId: s.editingPlanId === id ? null : s.editingPlanId,
  }));
  await loadInterviews();
}

/** Plan drafts that pointed to the company lose the link, without being saved. */
export async function removeCompany(id: string): Promise<void> {
  await companyDelete(id);
  interviews.setState((s) => ({
    companyDrafts: without(s.companyDrafts, id),
    editingCompanyId: s.editingCompanyId === id ? null : s.editingCompanyId,
    planDrafts: Object.fromEntries(
      Object.entries(s.planDrafts).map(([planId, draft]) => [
        planId,
        draft.value.companyId === id ? { ...draft, value: { ...draft.value, companyId: null } } : draft,
      ]),
    ),
  }));
  await loadInterviews();
}

/** The script the user picked for the plan waiting for an introduction. */
export function attachIntroductionScript(profileId: string, scriptId: string): void {
  const s = interviews.getState();
  const planId = s.introductionTargetPlanId;
  const plan = planId ? (s.planDrafts[planId]?.value ?? s.plans.find((p) => p.id === planId)) : undefined;
  if (!plan || plan.profileId !== profileId) throw new Error(introductionTargetChangedError);
  interviews.setState({
    planDrafts: { ...s.planDrafts, [plan.id]: { value: { ...plan, introductionScriptId: scriptId }, dirty: true } },
    introductionTargetPlanId: null,
  });
}

/** After a data wipe. */
function resetInterviews(): void {
  loadNumber += 1;
  interviews.setState((s) => ({ ...empty, privacyRevision: s.privacyRevision + 1 }));
}
onDataWipe(resetInterviews);

listenForPage("interviews-changed", () => {
  loadInterviews().catch(() => {});
});
