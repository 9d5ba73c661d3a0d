// The banner that says why saving is off since the start (a full or read-only
// data folder, a damaged database file), as the core reports it; after a
// damaged start it offers the fresh database.
import { useEffect, useState } from "react";
import { DatabaseZap, X } from "lucide-react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { dataStartFresh, dataStatus } from "../../../foundation/client/commands";
import type { DataState } from "../../../foundation/client/records";
import { StackedBanner } from "../../../foundation/controls/notice/StackedBanner";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";

export function DataStateBanner() {
  const { locale } = useLocale();
  const [state, setState] = useState<DataState>({});
  const [dismissed, setDismissed] = useState(false);
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState("");

  useEffect(() => {
    if (!insideDesktop()) return;
    let current = true;
    dataStatus().then((answer) => {
      if (current) setState(answer);
    }, () => {});
    return () => {
      current = false;
    };
  }, []);

  const why = state.savingOff;
  if (!why || dismissed) return null;

  const startFresh = () => {
    setBusy(true);
    setFailure("");
    dataStartFresh().then(setState, (error: unknown) => setFailure(scrubbedErrorText(error))).finally(() => setBusy(false));
  };

  const title = {
    folderFull: pick(locale, "Penyimpanan nonaktif: disk folder data penuh", "Saving is off: the data folder's disk is full"),
    folderReadOnly: pick(locale, "Penyimpanan nonaktif: folder data hanya bisa dibaca", "Saving is off: the data folder is read-only"),
    damaged: pick(locale, "Berkas database rusak", "The database file is damaged"),
  }[why];
  const detail = {
    folderFull: pick(
      locale,
      "Data Anda terbuka untuk dibaca. Kosongkan sebagian ruang di disk, lalu mulai ulang Parlune untuk menyimpan lagi.",
      "Your data is open for reading. Free some space on the disk, then restart Parlune to save again.",
    ),
    folderReadOnly: pick(
      locale,
      "Data Anda terbuka untuk dibaca. Izinkan penulisan ke folder data, lalu mulai ulang Parlune untuk menyimpan lagi.",
      "Your data is open for reading. Make the data folder writable, then restart Parlune to save again.",
    ),
    damaged: state.damagedCopy
      ? pick(
          locale,
          `Salinannya disimpan di ${state.damagedCopy}. Data yang masih terbaca ditampilkan; penyimpanan nonaktif sampai Anda memulai database baru.`,
          `A copy is kept at ${state.damagedCopy}. What still reads is shown; saving is off until you start a fresh database.`,
        )
      : pick(
          locale,
          "Salinannya tidak dapat dibuat. Data yang masih terbaca ditampilkan; penyimpanan nonaktif sampai Anda memulai database baru.",
          "No copy could be made. What still reads is shown; saving is off until you start a fresh database.",
        ),
  }[why];

  return (
    <StackedBanner
      className="data-state-banner"
      icon={<DatabaseZap size={16} aria-hidden="true" />}
      title={title}
      detail={
        <>
          <p className="setting-hint">{detail}</p>
          {failure && <p role="alert" className="setting-hint">{failure}</p>}
        </>
      }
      actions={why === "damaged" && (
        <button type="button" className="button button-secondary" disabled={busy} onClick={startFresh}>
          {pick(locale, "Mulai database baru", "Start a fresh database")}
        </button>
      )}
      dismiss={
        <button
          type="button"
          className="toast-dismiss"
          aria-label={pick(locale, "Tutup pemberitahuan data", "Dismiss data notice")}
          onClick={() => setDismissed(true)}
        >
          <X size={16} aria-hidden="true" />
        </button>
      }
    />
  );
}
