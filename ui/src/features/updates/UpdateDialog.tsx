// The update dialog, mounted once at the settings page root: it follows the
// core's status, opens by itself once when the core says the notice is due,
// and offers check, install and cancel.
import { useEffect } from "react";
import { Modal } from "../../foundation/components/Modal";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import {
  builtVersion, cancelUpdate, checkForUpdate, closeUpdateDialog, installUpdate, maybeShowNotice, startUpdates,
  updateBusy, updateInstallable, updatePhase, updates,
} from "./update-store";
import "./updates.css";
import { Notice } from "../../foundation/controls/notice/Notice";

export function UpdateDialog() {
  const t = useTranslator();
  const state = useStore(updates, (s) => s);
  const stopped = useStore(liveSession, (s) => s.state === "Stopped");
  const finalizing = useStore(liveSession, sessionFinalizing);
  const phase = updatePhase(state);
  const desktop = insideDesktop();

  useEffect(() => void startUpdates(), []);
  useEffect(() => {
    if (phase === "available" && stopped && !finalizing && !state.noticeSuppressed) void maybeShowNotice();
  }, [phase, stopped, finalizing, state.noticeSuppressed]);

  if (!state.open) return null;
  const status = state.status;
  const version = status?.availableVersion ?? "";
  const installable = updateInstallable(state);
  const progress = status?.progress ?? 0;
  const title =
    phase === "checking" ? t("Memeriksa versi terbaru…")
    : phase === "current" ? t("Aplikasi sudah versi terbaru.")
    : phase === "waiting" ? t("Menunggu sesi selesai")
    : phase === "downloading" ? `${t("Mengunduh pembaruan")} | ${progress}%`
    : phase === "installing" ? t("Memasang pembaruan…")
    : installable ? t("Parlune {version} tersedia").replace("{version}", version)
    : t("Pembaruan aplikasi");
  const installLabel = finalizing ? t("Menunggu sesi selesai") : stopped ? t("Perbarui sekarang") : t("Perbarui setelah sesi");

  return (
    <Modal title={title} eyebrow="PARLUNE" onClose={closeUpdateDialog} className="update-dialog">
      <button type="button" className="icon-button modal-close" aria-label={t("Tutup pembaruan")} onClick={closeUpdateDialog}>×</button>
      <div className="setting-row">
        <div className="setting-title">{t("Versi saat ini")}</div>
        <span>{status?.currentVersion ?? builtVersion}</span>
      </div>
      {status?.notes ? <p className="update-notes">{status.notes}</p> : null}
      {(phase === "downloading" || phase === "installing") && (
        <progress className="update-progress" aria-label={t("Kemajuan pembaruan")} max={100} value={progress} />
      )}
      {phase === "current" && <p className="update-current">✓ {t("Semua pembaruan sudah terpasang.")}</p>}
      {status?.message ? <p className="update-message" role="status">{t(status.message)}</p> : null}
      {state.error ? <Notice className="notice notice-error" role="alert">{state.error}</Notice> : null}
      {!desktop && <p className="setting-hint">{t("Pembaruan tersedia melalui aplikasi desktop.")}</p>}
      {installable && <p className="setting-hint">{t("Simpan perubahan Anda. Aplikasi akan dibuka kembali setelah pembaruan.")}</p>}
      <div className="update-actions">
        <button type="button" className="button button-secondary" disabled={!desktop || updateBusy(state)} onClick={() => void checkForUpdate()}>
          {t("Periksa lagi")}
        </button>
        {(phase === "waiting" || phase === "downloading") && (
          <button type="button" className="button button-secondary" onClick={() => void cancelUpdate()}>{t("Batalkan")}</button>
        )}
        {installable && (
          <button type="button" className="button button-primary" disabled={!desktop || finalizing} onClick={() => void installUpdate()}>
            {installLabel}
          </button>
        )}
      </div>
    </Modal>
  );
}
