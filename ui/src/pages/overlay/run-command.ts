// The overlay's way to run a command from a control: a failure shows in the answer area.
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { setGenerationError } from "../../foundation/stores/live-session";

export const showCommandFailure = (failure: unknown) => setGenerationError(scrubbedErrorText(failure));

/** Runs a command and shows its failure in the answer area. */
export const run = (command: () => Promise<unknown>) => void command().catch(showCommandFailure);
