// The teleprompter scripts of the active profile, shared by the overlay and
// the settings window: loads that a newer one or a profile change overtakes
// are dropped, and changes reach the core one after another.
import { insideDesktop } from "../../foundation/bridge/desktop";
import { teleprompterDelete, teleprompterList, teleprompterSave, teleprompterSelect } from "../../foundation/client/commands";
import { listenForPage } from "../../foundation/client/events";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { legacyTeleprompterDraftKey, setTeleprompterConfig, uiPreferences } from "../../foundation/stores/ui-preferences";
import { createStore } from "../../foundation/store/store";
import { onStorageChange, readJson, removeKey } from "../../foundation/storage";
import { onDataWipe } from "../../foundation/data-wipe";
import type { TeleprompterScript } from "../../foundation/client/records";

export type { TeleprompterScript } from "../../foundation/client/records";

/** The script being edited for one profile; `saved` once the core holds it. */
export interface ScriptDraft {
  script: TeleprompterScript;
  dirty: boolean;
  saved: boolean;
}

export interface ScriptStoreState {
  profileId: string;
  scripts: TeleprompterScript[];
  loading: boolean;
  error: string;
  drafts: Record<string, ScriptDraft>;
  /** The one script text an older version kept, before scripts belonged to profiles. */
  legacyText: string;
}

const readLegacyText = () => {
  const value = readJson(legacyTeleprompterDraftKey);
  return typeof value === "string" ? value : "";
};

const emptyState = (): ScriptStoreState => ({
  profileId: "", scripts: [], loading: false, error: "", drafts: {}, legacyText: readLegacyText(),
});

export const scriptStore = createStore<ScriptStoreState>(emptyState());

onStorageChange((key) => {
  if (key === legacyTeleprompterDraftKey) scriptStore.setState({ legacyText: readLegacyText() });
});

export function editScript(profileId: string, draft: ScriptDraft): void {
  scriptStore.setState((s) => ({ drafts: { ...s.drafts, [profileId]: draft } }));
}

export const hasDirtyScriptDraft = () => Object.values(scriptStore.getState().drafts).some((d) => d.dirty);

let sequence = 0;
const activeProfile = () => assistantConfig.getState().config.profileId ?? "";

function showText(text: string, profileChanged: boolean) {
  if (profileChanged || uiPreferences.getState().teleprompterConfig.text !== text) {
    setTeleprompterConfig({ text, isAutoScroll: false });
  }
}

export async function loadScripts(profileId: string): Promise<void> {
  const mine = ++sequence;
  const changed = profileId !== scriptStore.getState().profileId;
  if (changed || profileId === "") {
    scriptStore.setState({ profileId, scripts: [], error: "" });
    showText("", true);
  }
  if (profileId === "") return;
  scriptStore.setState({ loading: true });
  try {
    const scripts = insideDesktop() ? await teleprompterList(profileId) : [];
    if (mine !== sequence || activeProfile() !== profileId) return;
    scriptStore.setState({ scripts, loading: false, error: "" });
    showText(scripts.find((s) => s.selected)?.content ?? "", changed);
  } catch (failure) {
    if (mine !== sequence) return;
    scriptStore.setState({ scripts: [], loading: false, error: scrubbedErrorText(failure) });
    showText("", true);
  }
}

// Another window's change, and the profiles' changes, reach this window's list too.
const reloadActive = () => {
  if (activeProfile() !== "") void loadScripts(activeProfile());
};
listenForPage("teleprompter-changed", (profileId) => {
  if (profileId === activeProfile()) reloadActive();
});
listenForPage("profiles-changed", reloadActive);

/** After a data wipe: no scripts, and a load still running is dropped. */
function clearScripts(): void {
  sequence += 1;
  scriptStore.setState(emptyState(), true);
}
onDataWipe(clearScripts);

let queue: Promise<unknown> = Promise.resolve();
/** Runs `change` after every change asked for before it, whether or not those failed. */
function inTurn<T>(change: () => Promise<T>): Promise<T> {
  const next = queue.then(change, change);
  queue = next.catch(() => undefined);
  return next;
}

export const saveScript = (script: TeleprompterScript) =>
  inTurn(async () => {
    await teleprompterSave(script);
    const { legacyText, drafts } = scriptStore.getState();
    if (legacyText !== "" && legacyText === script.content) {
      removeKey(legacyTeleprompterDraftKey);
      scriptStore.setState({ legacyText: "" });
    }
    const draft = drafts[script.profileId];
    // An edit typed while the save ran keeps the draft dirty.
    if (draft?.script.id === script.id && JSON.stringify(draft.script) === JSON.stringify(script)) {
      editScript(script.profileId, { script, dirty: false, saved: true });
    }
    if (scriptStore.getState().profileId === script.profileId) await loadScripts(script.profileId);
  });

export const selectScript = (script: TeleprompterScript) =>
  inTurn(async () => {
    const state = scriptStore.getState();
    if (state.profileId !== activeProfile() || !state.scripts.some((s) => s.id === script.id)) {
      throw new Error("Pilih naskah dari profil aktif.");
    }
    await teleprompterSelect(script.profileId, script.id);
    setTeleprompterConfig({ isAutoScroll: false });
    // The active profile may have changed meanwhile: its list is not replaced by the old one's.
    if (scriptStore.getState().profileId === script.profileId) await loadScripts(script.profileId);
  });

export const removeScript = (script: TeleprompterScript) =>
  inTurn(async () => {
    await teleprompterDelete(script.profileId, script.id);
    scriptStore.setState((s) => {
      if (s.drafts[script.profileId]?.script.id !== script.id) return {};
      const { [script.profileId]: _dropped, ...drafts } = s.drafts;
      return { drafts };
    });
    if (scriptStore.getState().profileId === script.profileId) await loadScripts(script.profileId);
  });

/** The script's position and company, as one line. */
export const scriptContext = (script: TeleprompterScript) => [script.position, script.company].filter((s) => s !== "").join(" | ");

export function newScript(profileId: string, jobTitle = ""): TeleprompterScript {
  const now = Date.now();
  return {
    id: crypto.randomUUID(), profileId, title: "", position: jobTitle, company: "", vacancy: "", content: "",
    selected: false, createdAt: now, updatedAt: now,
  };
}
