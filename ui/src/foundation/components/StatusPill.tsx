import type { ReactNode } from "react";
import { statusTone } from "./status-tone";

export function StatusPill({ status, children }: { status: string; children: ReactNode }) {
  return (
    <span className={`state-pill tone-${statusTone(status)}`} data-status={status}>
      {children}
    </span>
  );
}
