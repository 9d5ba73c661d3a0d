// The capture-protection test pattern: a solid marker in the top-right corner
// that the self-test looks for in a screen capture. The page reports it once
// two frames have been painted with it, when it is surely on screen.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { stealthPatternReady } from "../../foundation/client/commands";

export const patternColour = "rgb(254, 18, 142)";
export const patternSize = 32;

// A frame callback runs before its frame is painted: the third runs after the
// second painted frame.
const framesBeforeReady = 3;

export function StealthPattern() {
  useEffect(() => {
    let handle = 0;
    let left = framesBeforeReady;
    const tick = () => {
      left -= 1;
      if (left > 0) handle = requestAnimationFrame(tick);
      else if (insideDesktop()) stealthPatternReady().catch(() => {});
    };
    handle = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(handle);
  }, []);
  return <div className="stealth-pattern" aria-hidden="true" data-stealth-pattern />;
}
