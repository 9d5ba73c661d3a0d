// Marks, once per page load, the frame after the first tab panel or the wizard
// has committed; the start-up benchmark reads this mark.
import { useEffect } from "react";

let marked = false;

export function useFirstSectionMark(): void {
  useEffect(() => {
    if (marked) return;
    marked = true;
    requestAnimationFrame(() => performance.mark("parlune:first-section"));
  }, []);
}
