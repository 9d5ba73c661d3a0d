// Where the select panel opens: below the trigger, or above it when below is cramped.
export interface Rect {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

export interface PanelPlacement {
  left: number;
  width: number;
  maxHeight: number;
  /** Exactly one of top and bottom is set; bottom counts from the window's bottom edge. */
  top?: number;
  bottom?: number;
}

const clamp = (value: number, min: number, max: number) => Math.min(max, Math.max(min, value));

export function placeSelectPanel(trigger: Rect, viewport: { width: number; height: number }): PanelPlacement {
  const width = Math.min(Math.max(trigger.width, 220), viewport.width - 16);
  const left = Math.max(8, Math.min(trigger.left, viewport.width - width - 8));
  const roomBelow = viewport.height - trigger.bottom - 12;
  const roomAbove = trigger.top - 12;
  const upward = roomBelow < 180 && roomAbove > roomBelow;
  const maxHeight = clamp(upward ? roomAbove : roomBelow, 80, 340);
  return upward
    ? { left, width, maxHeight, bottom: viewport.height - trigger.top + 4 }
    : { left, width, maxHeight, top: trigger.bottom + 4 };
}
