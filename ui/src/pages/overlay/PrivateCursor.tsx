// The private cursor: while the overlay is kept out of screen capture, a drawn
// pointer replaces the system one over the overlay, so that a capture of the
// screen shows no pointer moving over it.
import { useEffect, useRef, useState } from "react";
import { useStore } from "../../foundation/store/use-store";
import { liveSession } from "../../foundation/stores/live-session";
import { privateCursorActive, setPrivateCursor, uiPreferences } from "../../foundation/stores/ui-preferences";

export type PointerKind = "arrow" | "action" | "text" | "disabled" | "resize";

const textTypes = new Set(["text", "search", "email", "url", "tel", "password", "number", ""]);

/** What the pointer over this element looks like. */
export function pointerKind(target: Element | null): PointerKind {
  if (!target) return "arrow";
  if (target.closest(".resize-edge")) return "resize";
  const field = target.closest("input, textarea, [contenteditable='true']");
  if (field && (!(field instanceof HTMLInputElement) || textTypes.has(field.type))) return "text";
  const control = target.closest("button, a, summary, [role='button'], select, input");
  if (control && (control as HTMLButtonElement).disabled) return "disabled";
  if (control) return "action";
  return "arrow";
}

interface Drawn {
  x: number;
  y: number;
  kind: PointerKind;
  pressed: boolean;
}

const hiddenClass = "private-cursor-on";

export function PrivateCursor() {
  const prefs = useStore(uiPreferences, (p) => p);
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const ghost = useStore(liveSession, (s) => s.isGhost);
  const active = privateCursorActive(prefs, { stealth, clickThrough: ghost });
  const [drawn, setDrawn] = useState<Drawn | null>(null);
  const latest = useRef<Drawn | null>(null);
  const frame = useRef(0);

  useEffect(() => {
    if (!active) return;
    const root = document.documentElement;
    const paint = () => {
      frame.current = 0;
      setDrawn(latest.current);
    };
    const show = (next: Drawn | null) => {
      latest.current = next;
      root.classList.toggle(hiddenClass, next !== null);
      frame.current ||= requestAnimationFrame(paint);
    };
    const hide = () => show(null);
    const onPointer = (event: PointerEvent) => {
      if (event.pointerType && event.pointerType !== "mouse") return; // touch and pen keep their own
      const target = event.target instanceof Element ? event.target : null;
      const inList = target?.closest("select") || document.activeElement instanceof HTMLSelectElement;
      if (inList || !target?.closest(".overlay-surface, .tour-coach")) return hide();
      show({ x: event.clientX, y: event.clientY, kind: pointerKind(target), pressed: (event.buttons & 1) === 1 });
    };
    const onLeave = (event: MouseEvent) => {
      if (event.relatedTarget === null) hide();
    };
    const onVisibility = () => {
      if (document.hidden) hide();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.ctrlKey && event.shiftKey && event.key === "F8") {
        event.preventDefault();
        event.stopImmediatePropagation();
        hide();
        setPrivateCursor(false);
      }
    };
    for (const type of ["pointermove", "pointerdown", "pointerup"] as const) document.addEventListener(type, onPointer, true);
    document.addEventListener("mouseout", onLeave);
    window.addEventListener("blur", hide);
    document.addEventListener("visibilitychange", onVisibility);
    window.addEventListener("keydown", onKey, true);
    return () => {
      for (const type of ["pointermove", "pointerdown", "pointerup"] as const) document.removeEventListener(type, onPointer, true);
      document.removeEventListener("mouseout", onLeave);
      window.removeEventListener("blur", hide);
      document.removeEventListener("visibilitychange", onVisibility);
      window.removeEventListener("keydown", onKey, true);
      cancelAnimationFrame(frame.current);
      frame.current = 0;
      root.classList.remove(hiddenClass);
      latest.current = null;
      setDrawn(null);
    };
  }, [active]);

  if (!active || !drawn) return null;
  return (
    <div
      className={`private-cursor kind-${drawn.kind}${drawn.pressed ? " is-pressed" : ""}`}
      data-private-cursor={drawn.kind}
      aria-hidden="true"
      style={{ transform: `translate(${drawn.x}px, ${drawn.y}px)` }}
    />
  );
}
