// Where the coach's highlight and card go: the target's box grown a little and
// kept inside the window, and the card on the first side that fits, else the
// side that covers the target least and stays nearest to it.
export interface Rect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

export type CoachSide = "bottom" | "right" | "top" | "left" | "fallback";

export interface CoachPlacement {
  left: number;
  top: number;
  side: CoachSide;
}

const grow = 3;
const edge = 2;
const margin = 12;

/** The element's box grown by 3 px, clipped to 2 px inside the window. */
export function highlightRect(box: Rect, width: number, height: number): Rect {
  return {
    left: Math.max(edge, box.left - grow),
    top: Math.max(edge, box.top - grow),
    right: Math.min(width - 2 * edge, box.right + grow),
    bottom: Math.min(height - 2 * edge, box.bottom + grow),
  };
}

function overlapArea(a: Rect, b: Rect): number {
  const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
  const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

function distance(a: Rect, b: Rect): number {
  const dx = Math.max(0, a.left - b.right, b.left - a.right);
  const dy = Math.max(0, a.top - b.bottom, b.top - a.bottom);
  return Math.hypot(dx, dy);
}

export function placeCoach(width: number, height: number, target: Rect | null, cardWidth: number, cardHeight: number): CoachPlacement {
  const w = Math.min(cardWidth, width - 2 * margin);
  const h = cardHeight;
  const maxLeft = Math.max(margin, width - w - margin);
  const maxTop = Math.max(margin, height - h - margin);
  if (!target) return { left: maxLeft, top: maxTop, side: "fallback" };

  const centre = (target.left + target.right) / 2;
  const middle = (target.top + target.bottom) / 2;
  const candidates: CoachPlacement[] = [
    { side: "bottom", left: centre - w / 2, top: target.bottom + margin },
    { side: "right", left: target.right + margin, top: middle - h / 2 },
    { side: "top", left: centre - w / 2, top: target.top - h - margin },
    { side: "left", left: target.left - w - margin, top: middle - h / 2 },
  ];
  const fits = candidates.find((c) => c.left >= margin && c.top >= margin && c.left + w <= width - margin && c.top + h <= height - margin);
  if (fits) return fits;

  let best: CoachPlacement | null = null;
  let bestScore = Infinity;
  for (const c of candidates) {
    const left = Math.min(Math.max(c.left, margin), maxLeft);
    const top = Math.min(Math.max(c.top, margin), maxTop);
    const card = { left, top, right: left + w, bottom: top + h };
    const score = overlapArea(card, target) * 10000 + distance(card, target);
    if (score < bestScore) {
      best = { side: c.side, left, top };
      bestScore = score;
    }
  }
  return best!;
}
