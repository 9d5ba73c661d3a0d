// The account button at the foot of the sidebar: the picture and address, and
// the sign-out (in two steps while a live session runs: it ends first).
import { useCallback, useEffect, useRef, useState } from "react";
import { accountAvatar, stopSession } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { liveSession, sessionFinalizing } from "../../../foundation/stores/live-session";
import { account, logoutAccount } from "../../../foundation/stores/account";
import { usePopover } from "../frame/popover";

const brandImage = "/brand/parlune.svg";
const pictureTypes = ["data:image/png;base64,", "data:image/jpeg;base64,", "data:image/webp;base64,"];

/** Only a picture of the three types becomes an image source; anything else shows the brand image. */
export const isPictureDataUrl = (value: unknown): value is string =>
  typeof value === "string" && pictureTypes.some((prefix) => value.startsWith(prefix));

// The picture of the signed-in address; the brand image for none, a failure or an earlier address.
function useAvatar(email: string | null): string {
  const [avatar, setAvatar] = useState<{ email: string; url: string } | null>(null);
  useEffect(() => {
    if (!email) return;
    let current = true;
    accountAvatar()
      .then((url) => {
        if (current && isPictureDataUrl(url)) setAvatar({ email, url });
      })
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [email]);
  return avatar && avatar.email === email ? avatar.url : brandImage;
}

export function AccountMenu() {
  const t = useTranslator();
  const { status, busy } = useStore(account, (s) => s);
  const running = useStore(liveSession, (s) => s.state !== "Stopped");
  const finalizing = useStore(liveSession, (s) => sessionFinalizing(s));
  const [open, setOpen] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState("");
  const [broken, setBroken] = useState(false);
  const trigger = useRef<HTMLButtonElement>(null);
  const close = useCallback(() => {
    setOpen(false);
    setConfirming(false);
  }, []);
  const { panel, onKeyDown } = usePopover(open, close, trigger);
  const signedIn = status?.signedIn === true;
  const email = signedIn ? status?.email ?? null : null;
  const picture = useAvatar(email);
  const title = email ?? t("Akun Anda");

  useEffect(() => setBroken(false), [picture]);

  async function signOut(): Promise<void> {
    if (running && !confirming) {
      setConfirming(true);
      return;
    }
    setError("");
    try {
      if (running) await stopSession();
      await logoutAccount();
      const after = account.getState();
      if (after.error) setError(after.error);
      else close();
    } catch (e) {
      setError(scrubbedErrorText(e));
    }
  }

  return (
    <div className="account-menu">
      <button ref={trigger} type="button" className="account-menu-button" title={title} aria-label={title}
        aria-haspopup="menu" aria-expanded={open} onClick={() => setOpen(!open)}>
        <img src={broken ? brandImage : picture} alt="" width={28} height={28} onError={() => setBroken(true)} />
      </button>
      {open && (
        <div ref={panel} className="popover-menu account-menu-panel" role="menu" onKeyDown={onKeyDown}>
          <p className="account-menu-email">{title}</p>
          {signedIn && (
            <>
              {confirming && <p className="setting-hint">{t("Sesi akan dihentikan sebelum keluar akun.")}</p>}
              <button type="button" role="menuitem" disabled={busy || finalizing}
                title={finalizing ? t("Tunggu sesi selesai disimpan") : undefined} onClick={() => signOut().catch(() => {})}>
                {t(confirming ? "Akhiri sesi & keluar akun" : "Keluar akun")}
              </button>
            </>
          )}
          {error && <p className="notice notice-error" role="alert">{error}</p>}
        </div>
      )}
    </div>
  );
}
