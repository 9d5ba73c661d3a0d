// The resend countdown: starts at a status's retryAfterSeconds whenever a new
// status arrives and falls by one each second until 0.
import { useEffect, useState } from "react";
import type { AccountStatus } from "../../../foundation/client/records";

export function useResendCountdown(status: AccountStatus | null): number {
  const [left, setLeft] = useState({ of: status, seconds: status?.retryAfterSeconds ?? 0 });
  const current = left.of === status ? left.seconds : (status?.retryAfterSeconds ?? 0);

  useEffect(() => {
    setLeft({ of: status, seconds: status?.retryAfterSeconds ?? 0 });
    if (!status || status.retryAfterSeconds <= 0) return;
    const timer = setInterval(() => {
      setLeft((previous) => {
        if (previous.of !== status) return previous;
        const seconds = Math.max(0, previous.seconds - 1);
        if (seconds === 0) clearInterval(timer);
        return { of: status, seconds };
      });
    }, 1000);
    return () => clearInterval(timer);
  }, [status]);

  return current;
}
