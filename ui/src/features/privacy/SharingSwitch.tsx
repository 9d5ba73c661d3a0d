// The session launcher's compact sharing switch: on only after its dialog,
// off at once; usable only by a signed-in account that has consented.
import { LoaderCircle } from "lucide-react";
import { useState } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { Modal } from "../../foundation/components/Modal";
import { Switch } from "../../foundation/components/Switch";
import { privacy, savePrivacy } from "./privacy-store";
import { useAccountPrivacy } from "./use-account-privacy";
import { Notice } from "../../foundation/controls/notice/Notice";

const ignore = () => {};

export function SharingSwitch() {
  const t = useTranslator();
  const signedIn = useAccountPrivacy() !== "";
  const { value, loading, error } = useStore(privacy, (s) => s);
  const [asking, setAsking] = useState(false);
  const sharing = value?.sharing === true;
  const usable = signedIn && value?.accepted === true && !loading;
  const why = usable ? undefined : t(signedIn ? "Baca persetujuan di Pengaturan Privasi" : "Masuk untuk mengubah pilihan berbagi");

  return (
    <div className="sharing-switch" title={why}>
      <label className="setting-row">
        <Switch aria-label={t("Berbagi transkrip")} checked={sharing} disabled={!usable}
          onChange={(e) => (e.target.checked ? setAsking(true) : savePrivacy(false).catch(ignore))} />
        <span>{t(sharing ? "Berbagi transkrip aktif" : "Berbagi transkrip nonaktif")}</span>
        {loading && <LoaderCircle className="spin" size={14} aria-hidden="true" />}
      </label>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {asking && (
        <Modal title={t("Bagikan transkrip wawancara?")} onClose={() => !loading && setAsking(false)}>
          <p>{t("Transkrip dipakai untuk bank pertanyaan Parlune. Audio, CV, dokumen profil dan saran jawaban AI tidak ikut dibagikan. Transkrip mentah dihapus setelah 30 hari. Pastikan Anda berhak membagikan percakapan ini.")}</p>
          <button type="button" className="button button-quiet button-link" disabled={loading} onClick={() => { setAsking(false); setActiveSettingsTab("privacy"); }}>
            {t("Buka pengaturan privasi")}
          </button>
          <div className="modal-actions">
            <button type="button" className="button button-secondary" disabled={loading} onClick={() => setAsking(false)}>{t("Batal")}</button>
            <button type="button" className="button button-primary" disabled={loading} onClick={() => savePrivacy(true).then(() => setAsking(false), ignore)}>
              {t("Setuju dan aktifkan")}
            </button>
          </div>
        </Modal>
      )}
    </div>
  );
}
