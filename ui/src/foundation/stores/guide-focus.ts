// What a running guided tour asks the pages to show, so that its step's target
// exists to be highlighted: the workflow group of the mode it sets up and the
// profile tab's sub-view. The tour sets it; the pages only read it.
import type { AssistantMode } from "../client/records";
import { createStore } from "../store/store";

export interface GuideFocus {
  /** The assistant mode a workflow tour sets up. */
  mode: AssistantMode | null;
  /** The sub-view the current step names. */
  view: "references" | "companies" | null;
}

export const noGuideFocus: GuideFocus = { mode: null, view: null };

export const guideFocus = createStore<GuideFocus>(noGuideFocus);

export const setGuideFocus = (focus: GuideFocus) => guideFocus.setState(focus);
