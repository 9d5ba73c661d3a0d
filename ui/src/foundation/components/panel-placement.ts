// Keeps a drop-down panel inside the overlay's surface, under its anchor.
import { useEffect, type RefObject } from "react";

const margin = 8;
const gap = 4;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
}

/** Window coordinates of the panel within the bounds, under the anchor. */
export function placeInBounds(bounds: Box, anchor: Box, panelWidth: number) {
  const usable = Math.max(0, bounds.width - 2 * margin);
  const width = Math.min(panelWidth, usable);
  const left = Math.max(bounds.left + margin, Math.min(anchor.left, bounds.right - margin - width));
  const top = anchor.bottom + gap;
  return { left, top, maxHeight: Math.max(0, bounds.bottom - margin - top) };
}

function place(panel: HTMLElement, anchorSelector: string): void {
  const boundsElement = panel.closest<HTMLElement>(".overlay-surface") ?? document.documentElement;
  const anchor = boundsElement.querySelector<HTMLElement>(anchorSelector);
  const parent = panel.offsetParent as HTMLElement | null;
  if (!anchor || !parent) return;
  const bounds = boundsElement.getBoundingClientRect();
  panel.style.maxWidth = `${bounds.width - 2 * margin}px`;
  const spot = placeInBounds(bounds, anchor.getBoundingClientRect(), panel.getBoundingClientRect().width);
  const parentBox = parent.getBoundingClientRect();
  panel.style.left = `${spot.left - parentBox.left - parent.clientLeft + parent.scrollLeft}px`;
  panel.style.top = `${spot.top - parentBox.top - parent.clientTop + parent.scrollTop}px`;
  panel.style.right = "";
  panel.style.bottom = "";
  panel.style.maxHeight = `${spot.maxHeight}px`;
}

/** Places the panel while open, again at most once a frame on size changes and scrolling. */
export function usePanelPlacement(panelRef: RefObject<HTMLElement | null>, open: boolean, anchorSelector: string): void {
  useEffect(() => {
    const panel = panelRef.current;
    if (!open || !panel) return;
    let frame = 0;
    const schedule = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        place(panel, anchorSelector);
      });
    };
    place(panel, anchorSelector);
    const boundsElement = panel.closest<HTMLElement>(".overlay-surface") ?? document.documentElement;
    const observer = new ResizeObserver(schedule);
    observer.observe(boundsElement);
    observer.observe(panel);
    const anchor = boundsElement.querySelector(anchorSelector);
    if (anchor) observer.observe(anchor);
    window.addEventListener("resize", schedule);
    window.addEventListener("scroll", schedule, true);
    return () => {
      cancelAnimationFrame(frame);
      observer.disconnect();
      window.removeEventListener("resize", schedule);
      window.removeEventListener("scroll", schedule, true);
    };
  }, [panelRef, open, anchorSelector]);
}
