// The page text dictionary's order: the shared texts (in the foundation), then
// one map per feature folder, later maps winning; the message table fills in last.
import { installTexts } from "../foundation/dictionary/dictionary";
import { sessionOptionTexts } from "../features/session-options/texts";
import { appearanceTexts } from "./settings/appearance/texts";
import { diagnosticsTexts } from "./settings/diagnostics/texts";
import { frameTexts } from "./settings/frame/texts";
import { generalTexts } from "./settings/general/texts";
import { hotkeyTexts } from "./settings/hotkeys/texts";
import { privacyTexts } from "./settings/privacy/texts";
import { providerTexts } from "./settings/providers/texts";
import { wizardTexts } from "./settings/wizard/texts";

export const pageTextMaps: readonly Record<string, string>[] = [
  sessionOptionTexts,
  frameTexts,
  generalTexts,
  providerTexts,
  appearanceTexts,
  hotkeyTexts,
  diagnosticsTexts,
  privacyTexts,
  wizardTexts,
];

export const installPageTexts = () => installTexts(pageTextMaps);
