// Asks once, inside the desktop program, whether to hide the overlay from
// screen capture; shown only after the window mode is known and while it is off,
// and never on a desktop that cannot give the protection.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { getWindowMode, setWindowMode } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { liveSession, setWindowModes } from "../../../foundation/stores/live-session";
import { Modal } from "../../../foundation/components/Modal";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { captureProtectionAvailable } from "../../../foundation/platform/platform-facts";
import { platformText } from "../../../foundation/platform/platform-words";
import { Notice } from "../../../foundation/controls/notice/Notice";

export const stealthPromptKey = "parlune_stealth_prompt";

// Unreadable storage counts as answered: the prompt never nags on a guess.
function promptAnswered(): boolean {
  try {
    return window.localStorage.getItem(stealthPromptKey) !== null;
  } catch {
    return true;
  }
}

function markAnswered(): void {
  try {
    window.localStorage.setItem(stealthPromptKey, "seen");
  } catch {
    // Nothing to remember it in; the prompt closes for this page's life.
  }
}

export function StealthPrompt() {
  const t = useTranslator();
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const [modeKnown, setModeKnown] = useState(false);
  const [open, setOpen] = useState(() => insideDesktop() && captureProtectionAvailable() && !promptAnswered());
  const { busy, error, run } = useBusyAction();

  useEffect(() => {
    if (!open) return;
    getWindowMode().then((mode) => {
      setWindowModes(mode);
      setModeKnown(true);
    }, () => {});
  }, [open]);

  if (!open || !modeKnown || stealth) return null;

  const close = () => {
    markAnswered();
    setOpen(false);
  };

  const enable = () => void run(async () => {
    setWindowModes(await setWindowMode({ stealth: true }));
    close();
  });

  return (
    <Modal title={t("Aktifkan stealth overlay?")} onClose={close}>
      <p>{t(platformText("stealthOffer"))}</p>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="modal-actions">
        <button type="button" className="button button-secondary" disabled={busy} onClick={close}>{t("Nanti saja")}</button>
        <button type="button" className="button button-primary" disabled={busy} onClick={enable}>{t("Aktifkan stealth")}</button>
      </div>
    </Modal>
  );
}
