// Drafts of the status line belong to one profile, mode and running state;
// when any of them changes the draft is dropped.
import { useEffect, useRef } from "react";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession } from "../../foundation/stores/live-session";

export function useDiscardOnContextChange(discard: () => void): void {
  const profileId = useStore(assistantConfig, (s) => s.config.profileId);
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const latest = useRef(discard);
  latest.current = discard;
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    latest.current();
  }, [profileId, mode, running]);
}
