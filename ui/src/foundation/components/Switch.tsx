import type { InputHTMLAttributes } from "react";

/** A checkbox shown and announced as a switch. */
export function Switch({ className, ...rest }: Omit<InputHTMLAttributes<HTMLInputElement>, "type" | "role">) {
  return <input {...rest} type="checkbox" role="switch" className={["parlune-switch", className].filter(Boolean).join(" ")} />;
}
