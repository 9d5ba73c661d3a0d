// Marks, once per page load, when the first tab panel or the wizard has reached
// the document, and the frame after it: the start-up benchmark reads the marks.
import { useEffect, useLayoutEffect } from "react";
import { markBootStep } from "../../../foundation/boot-marks";

export function useFirstSectionMark(): void {
  useLayoutEffect(() => markBootStep("section-committed"), []);
  useEffect(() => {
    requestAnimationFrame(() => markBootStep("first-section"));
  }, []);
}
