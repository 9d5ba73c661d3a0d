// The assistant mode a running workflow tour sets up, or null. The tour sets
// it; the workflow picker then shows that mode's group so the tour's target
// button exists to be highlighted.
import type { AssistantMode } from "../../foundation/client/records";
import { createStore } from "../../foundation/store/store";

export const guidedMode = createStore<{ mode: AssistantMode | null }>({ mode: null });

export const setGuidedMode = (mode: AssistantMode | null) => guidedMode.setState({ mode });
