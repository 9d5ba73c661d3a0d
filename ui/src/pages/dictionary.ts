// The page text dictionary's order: the shared texts (in the foundation), then
// one map per feature folder, later maps winning; the message table fills in last.
import { answerTexts } from "../foundation/answer/texts";
import { installTexts } from "../foundation/dictionary/dictionary";
import { companyResearchTexts } from "../features/company-research/texts";
import { guideTexts } from "../features/guide/texts";
import { jobAnalysisTexts } from "../features/job-analysis/texts";
import { liveSessionTexts } from "../features/live-session/texts";
import { privacyConsentTexts } from "../features/privacy/texts";
import { reminderTexts } from "../features/reminders/texts";
import { referenceTexts } from "../features/references/texts";
import { sessionOptionTexts } from "../features/session-options/texts";
import { sessionPanelTexts } from "../features/session-panels/texts";
import { supportTexts } from "../features/support/texts";
import { sessionStartTexts } from "../features/session-start/texts";
import { teleprompterTexts } from "../features/teleprompter/texts";
import { updateTexts } from "../features/updates/texts";
import { accountTexts } from "./settings/account/texts";
import { appearanceTexts } from "./settings/appearance/texts";
import { dashboardTexts } from "./settings/dashboard/texts";
import { diagnosticsTexts } from "./settings/diagnostics/texts";
import { frameTexts } from "./settings/frame/texts";
import { generalTexts } from "./settings/general/texts";
import { guideTabTexts } from "./settings/guide/texts";
import { notificationTexts } from "./settings/notifications/texts";
import { historyTexts } from "./settings/history/texts";
import { hotkeyTexts } from "./settings/hotkeys/texts";
import { agendaTexts } from "./settings/interviews/texts";
import { practiceLobbyTexts } from "./settings/practice/texts";
import { privacyTexts } from "./settings/privacy/texts";
import { profileTexts } from "./settings/profile/texts";
import { providerTexts } from "./settings/providers/texts";
import { tutorialTexts } from "./settings/tutorials/texts";
import { wizardTexts } from "./settings/wizard/texts";
import { launcherTexts } from "./settings/workspace/texts";
import { overlayTexts } from "./overlay/texts";
import { practiceTexts } from "./practice/texts";

export const pageTextMaps: readonly Record<string, string>[] = [
  sessionOptionTexts,
  sessionPanelTexts,
  referenceTexts,
  sessionStartTexts,
  updateTexts,
  frameTexts,
  notificationTexts,
  dashboardTexts,
  launcherTexts,
  generalTexts,
  accountTexts,
  providerTexts,
  appearanceTexts,
  hotkeyTexts,
  diagnosticsTexts,
  privacyTexts,
  wizardTexts,
  practiceLobbyTexts,
  tutorialTexts,
  guideTexts,
  guideTabTexts,
  privacyConsentTexts,
  supportTexts,
  profileTexts,
  agendaTexts,
  historyTexts,
  reminderTexts,
  jobAnalysisTexts,
  companyResearchTexts,
  answerTexts,
  liveSessionTexts,
  teleprompterTexts,
  overlayTexts,
  practiceTexts,
];

export const installPageTexts = () => installTexts(pageTextMaps);
