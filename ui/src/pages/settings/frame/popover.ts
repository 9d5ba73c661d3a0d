// Popover keyboard rules: the first enabled button takes the focus on opening,
// arrows move with wrap-around, Home and End jump, Escape and an outside press close.
import { useEffect, useRef, type KeyboardEvent, type RefObject } from "react";
import { useEscapeLayer } from "../../../foundation/components/escape-layers";

const buttons = (root: HTMLElement | null) => [...(root?.querySelectorAll<HTMLElement>("button:not(:disabled)") ?? [])];

export function usePopover(open: boolean, close: () => void, trigger: RefObject<HTMLElement | null>) {
  const panel = useRef<HTMLDivElement>(null);
  useEscapeLayer(open, "popover", () => {
    close();
    trigger.current?.focus();
  });

  useEffect(() => {
    if (!open) return;
    buttons(panel.current)[0]?.focus();
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node;
      if (!panel.current?.contains(target) && !trigger.current?.contains(target)) close();
    };
    document.addEventListener("pointerdown", onPointer);
    return () => document.removeEventListener("pointerdown", onPointer);
  }, [open, close, trigger]);

  function onKeyDown(event: KeyboardEvent): void {
    const items = buttons(panel.current);
    if (items.length === 0) return;
    const at = items.indexOf(document.activeElement as HTMLElement);
    const next = { ArrowDown: (at + 1) % items.length, ArrowUp: (at - 1 + items.length) % items.length, Home: 0, End: items.length - 1 }[event.key];
    if (next === undefined) return;
    event.preventDefault();
    items[next].focus();
  }

  return { panel, onKeyDown };
}
