// A titled modal section: focus moves in on opening and back on closing, Tab
// wraps inside, and Escape calls the close action when it is the topmost layer.
import { useEffect, useId, useRef, type KeyboardEvent, type ReactNode } from "react";
import { useEscapeLayer } from "./escape-layers";
import "./components.css";

const focusable = "button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), a[href]";

export function Modal({ title, eyebrow, onClose, children, className }: { title: string; eyebrow?: string; onClose: () => void; children: ReactNode; className?: string }) {
  const titleId = useId();
  const box = useRef<HTMLDivElement>(null);
  useEscapeLayer(true, "modal", onClose);

  useEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    box.current?.querySelector<HTMLElement>(focusable)?.focus();
    return () => before?.focus?.();
  }, []);

  function wrapTab(event: KeyboardEvent): void {
    if (event.key !== "Tab" || !box.current) return;
    const items = [...box.current.querySelectorAll<HTMLElement>(focusable)];
    if (items.length === 0) return;
    const first = items[0];
    const last = items[items.length - 1];
    if (event.shiftKey && document.activeElement === first) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && document.activeElement === last) {
      event.preventDefault();
      first.focus();
    }
  }

  return (
    <div className="modal-backdrop">
      <div ref={box} className={["modal", className].filter(Boolean).join(" ")} role="dialog" aria-modal="true" aria-labelledby={titleId} onKeyDown={wrapTab}>
        {eyebrow && <p className="modal-eyebrow">{eyebrow}</p>}
        <h2 id={titleId} className="modal-title">{title}</h2>
        {children}
      </div>
    </div>
  );
}
