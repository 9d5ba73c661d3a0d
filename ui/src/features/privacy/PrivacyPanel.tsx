// The privacy section's consent panel: the documents, the sharing choice
// (switched on only through a confirmation) and the deletion of what was shared.
import { Shield } from "lucide-react";
import { useState } from "react";
import { privacyDeleteShared } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { countText } from "../../foundation/i18n/plural";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { Modal } from "../../foundation/components/Modal";
import { Switch } from "../../foundation/components/Switch";
import { ConsentScreen } from "./ConsentScreen";
import { LegalLinks } from "./LegalLinks";
import "./privacy.css";
import { loadPrivacy, privacy, savePrivacy } from "./privacy-store";
import { useAccountPrivacy } from "./use-account-privacy";
import { Notice } from "../../foundation/controls/notice/Notice";

const ignore = () => {};

export function PrivacyPanel() {
  const t = useTranslator();
  const { locale } = useLocale();
  const key = useAccountPrivacy();
  const signedIn = key !== "";
  const { value, loading, error: storeError } = useStore(privacy, (s) => s);
  const [confirmShare, setConfirmShare] = useState(false);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const [consentOpen, setConsentOpen] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [deleted, setDeleted] = useState(false);
  const [error, setError] = useState("");

  async function remove(): Promise<void> {
    if (deleting) return;
    setDeleting(true);
    setError("");
    setDeleted(false);
    try {
      await privacyDeleteShared();
      setConfirmDelete(false);
      setDeleted(true);
      await loadPrivacy();
    } catch (e) {
      setError(scrubbedErrorText(e));
    } finally {
      setDeleting(false);
    }
  }

  const shown = storeError || error;
  return (
    <section className="privacy-panel">
      <h3 className="setting-title"><Shield aria-hidden="true" size={16} /> {t("Privasi dan ketentuan")}</h3>
      <LegalLinks />
      {shown && <Notice className="notice notice-error" role="alert">{shown}</Notice>}
      {value?.accepted ? (
        <>
          <div className="setting-row">
            <div>
              <div className="setting-title">{t("Bagikan transkrip wawancara")}</div>
              <div className="setting-hint">{t("Untuk bank pertanyaan. Tidak termasuk audio, CV, dokumen profil, atau saran jawaban AI. Data mentah dihapus setelah 30 hari.")}</div>
            </div>
            <Switch
              aria-label={t("Bagikan transkrip wawancara")}
              checked={value.sharing}
              disabled={loading || deleting || !signedIn}
              onChange={(e) => (e.target.checked ? setConfirmShare(true) : savePrivacy(false).catch(ignore))}
            />
          </div>
          {!signedIn && <p className="setting-hint">{t("Berbagi memerlukan akun. Riwayat lokal tetap terpisah.")}</p>}
          {signedIn && (
            <div className="setting-row">
              <span>{countText(locale, value.sharedCount, { id: "kiriman masih tersimpan", one: "retained submission", other: "retained submissions" })}</span>
              <button type="button" className="button button-secondary" disabled={loading || deleting || value.sharedCount === 0} onClick={() => setConfirmDelete(true)}>
                {t("Hapus kiriman")}
              </button>
            </div>
          )}
          {deleted && <p role="status" className="setting-hint">{t("Kiriman dihapus.")}</p>}
        </>
      ) : (
        <div className="setting-row">
          <span className="setting-hint">{t("Baca dan setujui ketentuan sebelum menggunakan layanan akun.")}</span>
          <button type="button" className="button button-primary" disabled={loading || !value} onClick={() => setConsentOpen(true)}>{t("Baca dan setujui")}</button>
        </div>
      )}
      {confirmShare && (
        <Modal title={t("Bagikan transkrip wawancara")} onClose={() => setConfirmShare(false)}>
          <p>{t("Dengan mengaktifkan, Anda menyetujui Persetujuan Berbagi Transkrip. Pastikan Anda berhak membagikan percakapan ini.")}</p>
          <div className="modal-actions">
            <button type="button" className="button button-secondary" onClick={() => setConfirmShare(false)}>{t("Batal")}</button>
            <button type="button" className="button button-primary" disabled={loading} onClick={() => savePrivacy(true).then(() => setConfirmShare(false), ignore)}>
              {t("Setuju dan aktifkan")}
            </button>
          </div>
        </Modal>
      )}
      {confirmDelete && (
        <Modal title={t("Hapus kiriman")} onClose={() => setConfirmDelete(false)}>
          <p>{t("Hapus semua transkrip yang sudah dibagikan? Riwayat lokal tetap ada.")}</p>
          <div className="modal-actions">
            <button type="button" className="button button-secondary" onClick={() => setConfirmDelete(false)}>{t("Batal")}</button>
            <button type="button" className="button button-danger" disabled={deleting} onClick={() => void remove()}>
              {t(deleting ? "Menghapus…" : "Ya, hapus kiriman")}
            </button>
          </div>
        </Modal>
      )}
      {consentOpen && (
        <Modal title={t("Persetujuan")} onClose={() => setConsentOpen(false)} className="consent-modal">
          <button type="button" className="button button-quiet modal-close" onClick={() => setConsentOpen(false)}>{t("Tutup")}</button>
          <ConsentScreen onComplete={() => setConsentOpen(false)} />
        </Modal>
      )}
    </section>
  );
}
