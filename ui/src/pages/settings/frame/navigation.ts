// Which tabs the page offers now: managed access hides the own-key connections.
import type { AssistantConfig } from "../../../foundation/client/records";
import { isManagedAccess } from "../../../foundation/stores/assistant-config";
import { tabs, type TabId, type TabInfo } from "./tabs";

export function tabOffered(id: TabId, config: AssistantConfig): boolean {
  return !(id === "providers" && isManagedAccess(config));
}

export const offeredTabs = (kind: TabInfo["kind"], config: AssistantConfig): TabInfo[] =>
  tabs.filter((t) => t.kind === kind && tabOffered(t.id, config));

/** The Settings tool's target: the last section shown, or the first offered one. */
export function settingsToolTarget(last: string, config: AssistantConfig): TabId | null {
  const sections = offeredTabs("section", config);
  return sections.find((t) => t.id === last)?.id ?? sections.find((t) => t.id === "general")?.id ?? sections[0]?.id ?? null;
}
