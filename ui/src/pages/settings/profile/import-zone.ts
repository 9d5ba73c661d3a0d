// The document import zone's rules: which drops it takes and where it is.
export const importExtensions = [".pdf", ".docx", ".txt", ".md"];

/** The one path of a drop the zone imports, or null for several files or another type. */
export function importablePath(paths: readonly string[]): string | null {
  if (paths.length !== 1) return null;
  const lower = paths[0].toLowerCase();
  return importExtensions.some((extension) => lower.endsWith(extension)) ? paths[0] : null;
}

export interface ZoneRect {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The drag position arrives in physical pixels; the rectangle is in CSS pixels, its edges inside. */
export function insideZone(position: { x: number; y: number }, pixelRatio: number, rect: ZoneRect): boolean {
  const x = position.x / pixelRatio;
  const y = position.y / pixelRatio;
  return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}
