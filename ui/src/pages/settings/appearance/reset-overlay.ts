// The overlay's reset: the core's placement first, then the page's sizes; a
// failed reset changes nothing.
import { resetOverlayLayout } from "../../../foundation/client/commands";
import { setWindowModes } from "../../../foundation/stores/live-session";
import { setIsCompactTicker, setOverlayHeight, setOverlayWidth } from "../../../foundation/stores/ui-preferences";

export async function resetOverlay(): Promise<void> {
  const mode = await resetOverlayLayout();
  setIsCompactTicker(false);
  setOverlayWidth(680);
  setOverlayHeight(360);
  setWindowModes(mode);
}
