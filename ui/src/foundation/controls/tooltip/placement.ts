// Where the page's tooltip stands: below its target, above it when there is no
// room below, and always inside the window (the overlay's is small).
const gap = 6;
const margin = 4;

type Box = { left: number; top: number; bottom: number; width: number };
type Size = { width: number; height: number };

export function placeTooltip(target: Box, tip: Size, viewport: Size): { left: number; top: number } {
  const below = target.bottom + gap;
  const top = below + tip.height + margin <= viewport.height ? below : target.top - gap - tip.height;
  const left = target.left + target.width / 2 - tip.width / 2;
  return {
    top: clamp(top, margin, viewport.height - tip.height - margin),
    left: clamp(left, margin, viewport.width - tip.width - margin),
  };
}

function clamp(value: number, low: number, high: number): number {
  return Math.max(low, Math.min(value, high));
}
