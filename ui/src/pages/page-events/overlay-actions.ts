// The shortcut actions the core forwards to the overlay as uiAction events.
import { setTeleprompterConfig, setTemporaryInteractive, setTextSize, uiPreferences } from "../../foundation/stores/ui-preferences";

export const scrollStep = 120;

/** Scrolled by the scroll shortcuts, first present wins. */
const scrollTargets = [".reading-copy-scroll", ".teleprompter-scroll", ".answer-scroll"];

function changeTextSize(step: number): void {
  const prefs = uiPreferences.getState();
  const readingCopyOpen = document.querySelector(".reading-copy-scroll") !== null;
  if (prefs.teleprompterConfig.enabled && !readingCopyOpen) setTeleprompterConfig({ fontSize: prefs.teleprompterConfig.fontSize + step });
  else setTextSize(prefs.textSize + step);
}

function scrollBy(top: number): void {
  for (const selector of scrollTargets) {
    const target = document.querySelector(selector);
    if (target) {
      target.scrollBy({ top });
      return;
    }
  }
}

export function applyOverlayAction(action: string): void {
  switch (action) {
    case "temporaryInteractiveOn":
      return setTemporaryInteractive(true);
    case "temporaryInteractiveOff":
      return setTemporaryInteractive(false);
    case "increaseTextSize":
      return changeTextSize(1);
    case "decreaseTextSize":
      return changeTextSize(-1);
    case "scrollUp":
      return scrollBy(-scrollStep);
    case "scrollDown":
      return scrollBy(scrollStep);
  }
}
