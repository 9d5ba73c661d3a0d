// The one table of what the settings page shows: the screen of each tab, and the
// components of other features that those screens embed. A tab without a screen
// is not offered; an empty slot renders nothing.
import type { ComponentType, ReactNode } from "react";
import type { CompanyProfile, InterviewPlan } from "../../foundation/client/records";
import type { TabId } from "./frame/tabs";
import { AccountMenu } from "./account/AccountMenu";
import { AccountScreen } from "./account/AccountScreen";
import { AppearanceSection } from "./appearance/AppearanceSection";
import { AudioSection } from "./audio/AudioSection";
import { Dashboard } from "./dashboard/Dashboard";
import { DiagnosticsSection } from "./diagnostics/DiagnosticsSection";
import { GeneralSection } from "./general/GeneralSection";
import { GuideTab } from "./guide/GuideTab";
import { HistoryView } from "./history/HistoryView";
import { HotkeysSection } from "./hotkeys/HotkeysSection";
import { AgendaScreen } from "./interviews/AgendaScreen";
import { PracticeLobby } from "./practice/PracticeLobby";
import { PrivacySection } from "./privacy/PrivacySection";
import { ProfileScreen } from "./profile/ProfileScreen";
import { WizardProfileEditor } from "./profile/WizardProfileEditor";
import { ProvidersSection } from "./providers/ProvidersSection";
import { TutorialsTab } from "./tutorials/TutorialsTab";
import { Launcher } from "./workspace/Launcher";
import { ScriptLibrary } from "../../features/teleprompter/ScriptLibrary";
import { UpdateButton } from "../../features/updates/UpdateButton";
import { UpdateDialog } from "../../features/updates/UpdateDialog";
import { CompanyForm } from "../../features/company-research/CompanyForm";
import { JobAnalysisSection } from "../../features/job-analysis/JobAnalysisSection";
import { ConsentGate } from "../../features/privacy/ConsentGate";
import { PrivacyPanel } from "../../features/privacy/PrivacyPanel";
import { SharingSwitch } from "../../features/privacy/SharingSwitch";
import { PlanReminders } from "../../features/reminders/PlanReminders";
import { SupportNotifier } from "../../features/support/SupportNotifier";
import { SupportTab } from "../../features/support/SupportTab";
import { AssistantControls } from "../../features/session-panels/AssistantControls";
import { AudioPanel } from "../../features/session-panels/AudioPanel";
import { InterviewPlanPicker } from "../../features/session-panels/InterviewPlanPicker";
import { SessionPresets } from "../../features/session-panels/SessionPresets";
import { UsagePanel } from "../../features/session-panels/UsagePanel";

export const settingsScreens: Partial<Record<TabId, ComponentType>> = {
  dashboard: Dashboard,
  workspace: Launcher,
  interviews: AgendaScreen,
  profile: ProfileScreen,
  history: HistoryView,
  practice: PracticeLobby,
  tutorials: TutorialsTab,
  guide: GuideTab,
  general: GeneralSection,
  account: AccountScreen,
  audio: AudioSection,
  providers: ProvidersSection,
  appearance: AppearanceSection,
  hotkeys: HotkeysSection,
  privacy: PrivacySection,
  diagnostics: DiagnosticsSection,
  teleprompter: ScriptLibrary,
  support: SupportTab,
};

export type { SavePendingHandle } from "../../foundation/components/save-pending";
import type { SavePendingHandle } from "../../foundation/components/save-pending";

export interface SettingsSlots {
  accountScreen?: ComponentType<{ embedded?: boolean }>;
  audioDevicesPanel?: ComponentType<{ savePending?: SavePendingHandle }>;
  profileEditor?: ComponentType<{ savePending?: SavePendingHandle }>;
  usagePanel?: ComponentType;
  assistantControls?: ComponentType<{ withModes?: boolean }>;
  interviewPlanPicker?: ComponentType;
  sessionPresets?: ComponentType;
  sharingSwitch?: ComponentType;
  privacyPanel?: ComponentType;
  /** Shows its children only once a signed-in account has consented. */
  consentGate?: ComponentType<{ children: ReactNode }>;
  scriptLibrary?: ComponentType;
  updateButton?: ComponentType;
  updateDialog?: ComponentType;
  supportNotifier?: ComponentType;
  accountMenu?: ComponentType;
  /** Inside the plan form's preparation: the job analysis; onVacancy takes a job description into the plan. */
  jobAnalysisSection?: ComponentType<{ plan: InterviewPlan; savedClean: boolean; disabled: boolean; onVacancy: (vacancy: string) => void }>;
  /** Under the plan's schedule: reminders and the calendar export. */
  planReminders?: ComponentType<{ plan: InterviewPlan; savedClean: boolean }>;
  /** The company editor's form; changes come back through onChange. */
  companyForm?: ComponentType<{ company: CompanyProfile; disabled: boolean; onChange: (patch: Partial<CompanyProfile>) => void }>;
}

export const settingsSlots: SettingsSlots = {
  accountScreen: AccountScreen,
  accountMenu: AccountMenu,
  profileEditor: WizardProfileEditor,
  scriptLibrary: ScriptLibrary,
  updateButton: UpdateButton,
  updateDialog: UpdateDialog,
  consentGate: ConsentGate,
  privacyPanel: PrivacyPanel,
  sharingSwitch: SharingSwitch,
  supportNotifier: SupportNotifier,
  jobAnalysisSection: JobAnalysisSection,
  companyForm: CompanyForm,
  planReminders: PlanReminders,
  audioDevicesPanel: AudioPanel,
  usagePanel: UsagePanel,
  assistantControls: AssistantControls,
  interviewPlanPicker: InterviewPlanPicker,
  sessionPresets: SessionPresets,
};
