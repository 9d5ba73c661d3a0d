// The screen of each tab; the wizard is the frame's own gate, not a screen.
import type { ComponentType } from "react";
import type { TabId } from "./frame/tabs";
import { AccountScreen } from "./account/AccountScreen";
import { AppearanceSection } from "./appearance/AppearanceSection";
import { AudioSection } from "./audio/AudioSection";
import { Dashboard } from "./dashboard/Dashboard";
import { DiagnosticsSection } from "./diagnostics/DiagnosticsSection";
import { GeneralSection } from "./general/GeneralSection";
import { GuideTab } from "./guide/GuideTab";
import { HistoryTab } from "./history/HistoryTab";
import { HotkeysSection } from "./hotkeys/HotkeysSection";
import { AgendaScreen } from "./interviews/AgendaScreen";
import { PracticeLobby } from "./practice/PracticeLobby";
import { PrivacySection } from "./privacy/PrivacySection";
import { ProfileHub } from "./profile/ProfileHub";
import { ProvidersSection } from "./providers/ProvidersSection";
import { TutorialsTab } from "./tutorials/TutorialsTab";
import { Launcher } from "./workspace/Launcher";
import { SupportTab } from "../../features/support/SupportTab";

export const settingsScreens: Record<Exclude<TabId, "wizard">, ComponentType> = {
  dashboard: Dashboard,
  workspace: Launcher,
  interviews: AgendaScreen,
  profile: ProfileHub,
  history: HistoryTab,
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
  teleprompter: ProfileHub,
  support: SupportTab,
};
