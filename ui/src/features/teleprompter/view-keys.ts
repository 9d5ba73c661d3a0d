// The reading views' keys: only while the overlay takes clicks, never for a
// key another handler took or one meant for a field, button, link or menu.
import { useEffect, useRef } from "react";

const interactive = "input, textarea, select, button, a, [contenteditable=''], [contenteditable='true'], [role='button'], [role='dialog'], [role='menu'], [role='listbox']";

export function keyForView(event: KeyboardEvent): boolean {
  if (event.defaultPrevented) return false;
  const target = event.target;
  return !(target instanceof Element && target.closest(interactive) !== null);
}

export function useViewKeys(enabled: boolean, onKey: (event: KeyboardEvent) => void): void {
  const handler = useRef(onKey);
  handler.current = onKey;
  useEffect(() => {
    if (!enabled) return;
    const listener = (event: KeyboardEvent) => {
      if (keyForView(event)) handler.current(event);
    };
    window.addEventListener("keydown", listener);
    return () => window.removeEventListener("keydown", listener);
  }, [enabled]);
}
