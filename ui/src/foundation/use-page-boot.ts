// Loads what a page needs before it shows its frame, with a retry on failure;
// a page whose boot ended before its first render passes `loaded` and starts ready.
import { useCallback, useEffect, useState } from "react";
import { scrubbedErrorText } from "./i18n/error-text";

export function usePageBoot(load: () => Promise<unknown>, loaded = false) {
  const [state, setState] = useState<{ ready: boolean; error: string | null }>({ ready: loaded, error: null });
  const start = useCallback(() => {
    setState({ ready: false, error: null });
    load().then(
      () => setState({ ready: true, error: null }),
      (error: unknown) => setState({ ready: false, error: scrubbedErrorText(error) }),
    );
  }, [load]);
  useEffect(() => {
    if (!loaded) start();
  }, [start, loaded]);
  return { ...state, retry: start };
}
