// Escape conceals the overlay's text, unless something else should take it:
// a repeat, a handler that already took it (a tour, a popover), an open modal,
// or typing in a field or list. With the quick settings open it only closes them.
import { useEffect, useRef } from "react";
import { togglePanicMode } from "../../foundation/stores/ui-preferences";

const typingTargets = "input, textarea, select, [role='listbox'], [contenteditable='true']";

export function concealsOnEscape(event: KeyboardEvent, quickSettingsOpen: boolean): boolean {
  if (event.key !== "Escape" || event.repeat || event.defaultPrevented || quickSettingsOpen) return false;
  if (document.querySelector("[aria-modal='true']")) return false;
  const focus = document.activeElement;
  return !(focus instanceof Element && focus.closest(typingTargets));
}

export function useConcealKey(quickSettingsOpen: boolean): void {
  const open = useRef(quickSettingsOpen);
  open.current = quickSettingsOpen;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (concealsOnEscape(event, open.current)) togglePanicMode();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
