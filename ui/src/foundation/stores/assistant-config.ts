// The assistant configuration as every page sees it. Saves reach the core one
// at a time, in call order.
import { insideDesktop } from "../bridge/desktop";
import { assistantGet, assistantSave, stopSession } from "../client/commands";
import { listenForPage } from "../client/events";
import type { AssistantConfig, AssistantMode } from "../client/records";
import { syncInstallerLocale } from "../i18n/installer-locale";
import { alignLanguages, languageCustomised, markLanguageCustomised } from "../i18n/language-alignment";
import { currentLocale } from "../i18n/locale-store";
import { createStore } from "../store/store";
import { defaultAssistantConfig } from "./default-assistant-config";
import { sessionStopped } from "./live-session/state";
import { setTeleprompterConfig } from "./ui-preferences";
import { onDataWipe } from "../data-wipe";

export interface AssistantConfigState {
  config: AssistantConfig;
  loaded: boolean;
}

export const assistantConfig = createStore<AssistantConfigState>({
  config: defaultAssistantConfig(currentLocale()),
  loaded: false,
});

const manualAnswerModes: readonly AssistantMode[] = ["sales", "client", "presentation", "support", "casual"];
const languageFields = ["sourceLanguage", "answerLanguage", "translations", "translationLanguage"] as const;

export const isManagedAccess = (config: AssistantConfig) => config.accessMode === "managedPreview";

function followMode(mode: AssistantMode): void {
  setTeleprompterConfig({ enabled: mode === "teleprompter", isAutoScroll: false });
}

export async function loadAssistantConfig(): Promise<void> {
  if (assistantConfig.getState().loaded) return;
  // The stored value is read while the installer's locale is: one round trip's wait, not two.
  const stored = insideDesktop() ? assistantGet() : null;
  stored?.catch(() => {});  // a failed locale read is the failure reported
  await syncInstallerLocale();
  let config = stored ? await stored : assistantConfig.getState().config;
  if (sessionStopped()) {
    const aligned = alignLanguages(config, currentLocale(), languageCustomised());
    if (aligned !== config && insideDesktop()) config = await assistantSave(aligned);
    else config = aligned;
  }
  assistantConfig.setState({ config, loaded: true });
  followMode(config.mode);
}

async function applySave(patch: Partial<AssistantConfig>, silent: boolean): Promise<void> {
  const current = assistantConfig.getState().config;
  const profileChanges = "profileId" in patch && patch.profileId !== current.profileId;
  const planChanges = "interviewPlanId" in patch && patch.interviewPlanId !== current.interviewPlanId;
  if ((profileChanges || planChanges) && !sessionStopped() && insideDesktop()) await stopSession();

  let next: AssistantConfig = { ...current };
  if (patch.mode && manualAnswerModes.includes(patch.mode) && !("answerMode" in patch)) next.answerMode = "manual";
  if (profileChanges || (patch.mode && patch.mode !== "interview" && patch.mode !== "technical")) {
    next.interviewPlanId = null;
    if (profileChanges) next.knowledgeIds = [];
  }
  next = { ...next, ...patch };

  if (insideDesktop()) next = await assistantSave(next);
  assistantConfig.setState({ config: next });
  if (!silent && languageFields.some((field) => field in patch)) markLanguageCustomised();
  if (patch.mode) followMode(patch.mode);
}

let queue: Promise<void> = Promise.resolve();

/** Queued behind the previous save, whose failure does not stop this one. */
export function saveAssistantConfig(patch: Partial<AssistantConfig>, silent = false): Promise<void> {
  const save = queue.catch(() => {}).then(() => applySave(patch, silent));
  queue = save;
  return save;
}

/** The latest queued save; the session start and the settings close check wait on it. */
export const waitForConfigSaves = (): Promise<void> => queue;

export function takeAssistantConfigEvent(config: AssistantConfig): void {
  const previous = assistantConfig.getState().config;
  assistantConfig.setState({ config, loaded: true });
  if (config.mode !== previous.mode) followMode(config.mode);
}

/** After a data wipe: the built-in default, not loaded. */
function resetAssistantConfig(): void {
  assistantConfig.setState({ config: defaultAssistantConfig(currentLocale()), loaded: false });
}
onDataWipe(resetAssistantConfig);

listenForPage("assistant-config", takeAssistantConfigEvent);
