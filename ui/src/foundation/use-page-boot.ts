// Loads what a page needs before it shows its frame, with a retry on failure.
import { useCallback, useEffect, useState } from "react";
import { scrubbedErrorText } from "./i18n/error-text";

export function usePageBoot(load: () => Promise<unknown>) {
  const [state, setState] = useState<{ ready: boolean; error: string | null }>({ ready: false, error: null });
  const start = useCallback(() => {
    setState({ ready: false, error: null });
    load().then(
      () => setState({ ready: true, error: null }),
      (error: unknown) => setState({ ready: false, error: scrubbedErrorText(error) }),
    );
  }, [load]);
  useEffect(start, [start]);
  return { ...state, retry: start };
}
