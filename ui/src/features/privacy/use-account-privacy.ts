// Keeps the privacy store on the signed-in account: loaded for each new key,
// emptied once nobody is signed in.
import { useEffect } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { useStore } from "../../foundation/store/use-store";
import { account } from "../../foundation/stores/account";
import { loadPrivacy, privacy, privacyKey, resetPrivacy } from "./privacy-store";

export function useAccountPrivacy(): string {
  const key = useStore(account, (s) => privacyKey(s.status));
  useEffect(() => {
    if (!insideDesktop()) return;
    if (!key) {
      if (privacy.getState().key) resetPrivacy();
      return;
    }
    if (key !== privacy.getState().key || !privacy.getState().value) loadPrivacy(key).catch(() => {});
  }, [key]);
  return key;
}
