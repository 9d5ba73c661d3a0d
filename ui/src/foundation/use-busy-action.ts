// A screen's actions: one at a time, busy while it runs, the error and success
// texts cleared before it, its failure shown scrubbed, nothing retried.
import { useCallback, useRef, useState } from "react";
import { scrubbedErrorText } from "./i18n/error-text";

export interface BusyAction {
  busy: boolean;
  error: string;
  notice: string;
  setError(text: string): void;
  setNotice(text: string): void;
  /** Runs the action unless one runs already; true when it ran and succeeded. A given success text becomes the notice. */
  run(action: () => Promise<unknown>, success?: string): Promise<boolean>;
}

/** `report` takes the failure text instead of `error`, for a screen that shows failures elsewhere. */
export function useBusyAction(report?: (text: string) => void): BusyAction {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const [notice, setNotice] = useState("");
  const running = useRef(false);
  const reportRef = useRef(report);
  reportRef.current = report;

  const run = useCallback(async (action: () => Promise<unknown>, success?: string) => {
    if (running.current) return false;
    running.current = true;
    setBusy(true);
    setError("");
    setNotice("");
    try {
      await action();
      if (success !== undefined) setNotice(success);
      return true;
    } catch (failure) {
      (reportRef.current ?? setError)(scrubbedErrorText(failure));
      return false;
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);

  return { busy, error, notice, setError, setNotice, run };
}
