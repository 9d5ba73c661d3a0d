// The temporary reading copy: one text played like the teleprompter in place
// of the answer area, dropped when the profile, the plan or the mode changes.
import type { AssistantConfig } from "../../foundation/client/records";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { createStore } from "../../foundation/store/store";
import { interviews } from "../../foundation/stores";
import { scriptStore } from "./script-store";
import { onDataWipe } from "../../foundation/data-wipe";

export interface ReadingCopy {
  id: string;
  title: string;
  text: string;
  context: string;
}

export const readingCopy = createStore<{ copy: ReadingCopy | null }>({ copy: null });

const contextOf = (config: AssistantConfig) => [config.profileId ?? "", config.interviewPlanId ?? "", config.mode].join("|");

/** Code-fence lines and double-asterisk marks removed, trimmed. */
export function readingText(text: string): string {
  return text.replace(/^```.*(?:\r?\n|$)/gmu, "").replace(/\*\*(.+?)\*\*/gsu, "$1").trim();
}

/** A blank text opens nothing; another copy is replaced. */
export function openReadingCopy(text: string, title: string): boolean {
  const shown = readingText(text);
  if (shown === "") return false;
  readingCopy.setState({ copy: { id: crypto.randomUUID(), title, text: shown, context: contextOf(assistantConfig.getState().config) } });
  return true;
}

export const closeReadingCopy = () => readingCopy.setState({ copy: null });
onDataWipe(closeReadingCopy);

assistantConfig.subscribe((state) => {
  const copy = readingCopy.getState().copy;
  if (copy && copy.context !== contextOf(state.config)) closeReadingCopy();
});

/** The plan's introduction script of the selected profile, else its selected script. */
export function introductionText(): string {
  const config = assistantConfig.getState().config;
  const { profileId, scripts } = scriptStore.getState();
  if (!config.profileId || profileId !== config.profileId) return "";
  const plan = interviews.getState().plans.find((p) => p.id === config.interviewPlanId);
  const linked = plan?.profileId === config.profileId ? scripts.find((s) => s.id === plan.introductionScriptId) : undefined;
  return (linked ?? scripts.find((s) => s.selected))?.content ?? "";
}
