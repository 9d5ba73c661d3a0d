// The one start routine of both pages: checks everything again, asks about
// missing preparation, and starts the session with the consent the user stored.
import { insideDesktop } from "../../foundation/bridge/desktop";
import { listAudioDevices, localModelsStatus, startSession } from "../../foundation/client/commands";
import { translateSource } from "../../foundation/dictionary/translator";
import { createStore } from "../../foundation/store/store";
import { assistantConfig, isManagedAccess, saveAssistantConfig, waitForConfigSaves } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { account, loadAccount } from "../../foundation/stores/account";
import { flushAudioDraft } from "../../foundation/stores/audio-draft";
import { interviews, loadInterviews } from "../../foundation/stores/interviews";
import { loadPreferences, preferences } from "../../foundation/stores/preferences";
import { clearPreparationIntent } from "../../foundation/stores/preparation-intent";
import type { LocalModelStatus } from "../../foundation/client/records";
import { loopbackAvailable, preparationIssues, sessionReadiness, type PreparationIssue } from "./readiness";

export type PreflightAnswer = "continue" | "cancel" | "complete";

export const preflightDialog = createStore<{ issues: PreparationIssue[]; resolve: ((answer: PreflightAnswer) => void) | null }>({
  issues: [],
  resolve: null,
});

/** Opens the dialog and waits for the user's answer. */
export function askAboutPreparation(issues: PreparationIssue[]): Promise<PreflightAnswer> {
  return new Promise((resolve) => {
    preflightDialog.setState({
      issues,
      resolve: (answer) => {
        preflightDialog.setState({ issues: [], resolve: null });
        resolve(answer);
      },
    });
  });
}

export const configChangedMessage = "Persiapan berubah. Periksa pilihan lalu mulai lagi.";

const configText = () => JSON.stringify(assistantConfig.getState().config);

async function runStart(): Promise<boolean> {
  await waitForConfigSaves().catch(() => {});
  if (sessionBusy(liveSession.getState())) return false;
  await flushAudioDraft();
  const snapshot = configText();
  const managed = isManagedAccess(assistantConfig.getState().config);
  const [, , , devices, models] = await Promise.all([
    loadProfiles(),
    loadInterviews(),
    loadPreferences(),
    listAudioDevices("loopback"),
    managed ? Promise.resolve<LocalModelStatus[]>([]) : localModelsStatus(),
    managed ? loadAccount() : Promise.resolve(),
  ]);
  const config = assistantConfig.getState().config;
  const prefs = preferences.getState();
  const readiness = sessionReadiness({
    config,
    preferences: prefs.preferences,
    keys: prefs.keys,
    models,
    loopbackAvailable: loopbackAvailable(prefs.preferences, devices),
    account: account.getState().status,
  });
  if (!readiness.ready) throw new Error(translateSource(readiness.reason ?? "Periksa pengaturan sesi"));

  const issues = preparationIssues(config, profiles.getState().profiles, interviews.getState().plans);
  if (issues.length > 0 && (await askAboutPreparation(issues)) !== "continue") return false;

  await waitForConfigSaves().catch(() => {});
  if (configText() !== snapshot) throw new Error(translateSource(configChangedMessage));
  if (sessionBusy(liveSession.getState())) return false;
  if (issues.includes("profile")) await saveAssistantConfig({ profileId: null, interviewPlanId: null });
  else if (issues.includes("plan")) await saveAssistantConfig({ interviewPlanId: null });

  // The consent the user stored, as reloaded above: never granted on their behalf.
  const consent = preferences.getState().preferences?.consentAccepted === true;
  await startSession(assistantConfig.getState().config.profileId ?? "", consent);
  clearPreparationIntent();
  return true;
}

let running: Promise<boolean> | null = null;

/** True when a session started; a call while a start runs joins it. */
export function startLiveSession(): Promise<boolean> {
  if (!insideDesktop()) return Promise.resolve(false);
  running ??= runStart().finally(() => {
    running = null;
  });
  return running;
}
