// Where the overlay sits: the remembered place per monitor (logical pixels),
// or the stored width centred at the top, always kept inside the monitor; the
// user's moves and resizes are remembered, the page's own are not.
import type { Monitor, WindowBridge } from "../../foundation/bridge/bridge";
import { readJson, writeJson } from "../../foundation/storage";
import type { UiPreferencesState } from "../../foundation/stores/ui-preferences";

export const positionKeyPrefix = "mirtoai:window-pos:";
export const compactHeight = 120;
const minWidth = 480;
const minHeight = 120;

export interface Point { x: number; y: number }
export interface Rect extends Point { width: number; height: number }

export const monitorName = (monitor: Monitor) => monitor.name || "primary";

export function readPosition(name: string): Point | null {
  const value = readJson(positionKeyPrefix + name) as Partial<Point> | undefined;
  if (typeof value !== "object" || value === null) return null;
  const { x, y } = value;
  return typeof x === "number" && Number.isFinite(x) && typeof y === "number" && Number.isFinite(y) ? { x, y } : null;
}

export const rememberPosition = (name: string, position: Point) => writeJson(positionKeyPrefix + name, position);

export function logicalArea(monitor: Monitor): Rect {
  const f = monitor.scaleFactor || 1;
  return { x: monitor.position.x / f, y: monitor.position.y / f, width: monitor.size.width / f, height: monitor.size.height / f };
}

/** The remembered place or the centred default, pulled inside the monitor. */
export function placeOn(area: Rect, size: { width: number; height: number }, remembered: Point | null): Point {
  const wanted = remembered ?? { x: area.x + (area.width - size.width) / 2, y: area.y };
  const clamp = (value: number, low: number, span: number) => Math.max(low, Math.min(value, low + span));
  return {
    x: clamp(wanted.x, area.x, Math.max(area.width - size.width, 0)),
    y: clamp(wanted.y, area.y, Math.max(area.height - size.height, 0)),
  };
}

/** The size the window should have, or null while docked (the dock owns it). */
export function wantedSize(prefs: Pick<UiPreferencesState, "isOverlayDocked" | "isCompactTicker" | "overlayWidth" | "overlayHeight">) {
  if (prefs.isOverlayDocked) return null;
  return { width: prefs.overlayWidth, height: prefs.isCompactTicker ? compactHeight : prefs.overlayHeight };
}

/** A user's resize worth storing, in logical pixels, or null. */
export function storableResize(
  physical: { width: number; height: number },
  scale: number,
  prefs: Pick<UiPreferencesState, "isOverlayDocked" | "isCompactTicker" | "overlayWidth" | "overlayHeight">,
  settingSize: boolean,
): { width: number; height: number } | null {
  if (settingSize || prefs.isCompactTicker || prefs.isOverlayDocked) return null;
  const width = Math.round(physical.width / scale);
  const height = Math.round(physical.height / scale);
  if (width < minWidth || height < minHeight) return null;
  if (Math.abs(width - prefs.overlayWidth) <= 1 && Math.abs(height - prefs.overlayHeight) <= 1) return null;
  return { width, height };
}

export type { WindowBridge };
