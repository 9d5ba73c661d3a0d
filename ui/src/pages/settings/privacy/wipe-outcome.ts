// What the device-data deletion told the user: the wipe replaces the section
// by the first-run wizard, so the frame shows this text above it.
import { createStore } from "../../../foundation/store/store";

export const wipeOutcome = createStore<{ text: string }>({ text: "" });
