// The settings page's gate: a signed-in account that has not accepted the
// current terms sees the consent screen instead of the page.
import type { ReactNode } from "react";
import { useStore } from "../../foundation/store/use-store";
import { ConsentScreen } from "./ConsentScreen";
import { privacy } from "./privacy-store";
import { useAccountPrivacy } from "./use-account-privacy";

/** What the gate shows: the page, the consent screen, or nothing while the account's record is unknown. */
export function gateShows(key: string, state: { key: string; value: { accepted: boolean } | null; loading: boolean }): "page" | "consent" | "wait" {
  if (!key) return "page";
  if (state.key !== key || (!state.value && state.loading)) return "wait";
  return state.value?.accepted ? "page" : "consent";
}

export function ConsentGate({ children }: { children: ReactNode }) {
  const key = useAccountPrivacy();
  const shows = useStore(privacy, (s) => gateShows(key, s));
  if (shows === "page") return <>{children}</>;
  if (shows === "wait") return <div className="consent-wait" aria-busy="true" />;
  return (
    <div className="consent-gate">
      <ConsentScreen />
    </div>
  );
}
