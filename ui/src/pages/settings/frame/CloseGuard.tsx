// Mounted once beside the page root: runs the guard, asks before quitting with
// unsaved work, and asks the web view before an unload would lose drafts.
import { useEffect } from "react";
import { saveTracker } from "../../../foundation/client/save-tracker";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { Modal } from "../../../foundation/components/Modal";
import { hasUnsavedDrafts, startCloseGuard } from "./close-guard";

export function CloseGuard() {
  const t = useTranslator();
  // "Kembali" is "Back" elsewhere: the stay button's text goes by its own id.
  const { t: message } = useLocale();
  const decision = useStore(saveTracker, (s) => s.exitDecision);

  useEffect(startCloseGuard, []);

  useEffect(() => {
    const beforeUnload = (event: BeforeUnloadEvent) => {
      if (hasUnsavedDrafts() || saveTracker.getState().pending > 0) event.preventDefault();
    };
    window.addEventListener("beforeunload", beforeUnload);
    return () => window.removeEventListener("beforeunload", beforeUnload);
  }, []);

  if (!decision) return null;
  return (
    <Modal title={t("Ada perubahan belum disimpan")} onClose={() => decision(false)}>
      <p>{t("Pilih Kembali untuk meninjau dan menyimpan perubahan. Keluar akan membuang draft yang belum tersimpan.")}</p>
      <div className="modal-actions">
        <button type="button" className="button button-primary" onClick={() => decision(false)}>
          {message("closeGuard.stay")}
        </button>
        <button type="button" className="button button-danger" onClick={() => decision(true)}>
          {t("Keluar tanpa menyimpan")}
        </button>
      </div>
    </Modal>
  );
}
