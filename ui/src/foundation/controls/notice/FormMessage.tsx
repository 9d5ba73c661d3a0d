// A form's own message (a field's error, a hint about its value) in a slot the
// form lays out from its first paint: one line of room is always kept, so
// nothing below moves when the message comes or goes.
import type { ReactNode } from "react";

export interface FormMessageProps {
  /** The message; nothing (or an empty text) leaves the slot empty. */
  children?: ReactNode;
  tone?: "error" | "hint";
  className?: string;
}

export function FormMessage({ children, tone = "error", className }: FormMessageProps) {
  const shown = children !== undefined && children !== null && children !== false && children !== "";
  return (
    <div className={["form-message", className].filter(Boolean).join(" ")}>
      {shown && <p className={`form-message-${tone}`} role={tone === "error" ? "alert" : "status"}>{children}</p>}
    </div>
  );
}
