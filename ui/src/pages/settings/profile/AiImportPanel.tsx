// A profile written by another AI: copy the prompt, paste its JSON, check it,
// and add it to the draft. Nothing reaches the draft before "Add to draft".
import { useState } from "react";
import type { Profile } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { importedFieldLabels, importPrompts, maxPastedChars, mergeImportedProfile, parseImportedProfile, type ImportedProfile } from "./ai-import";
import { Notice } from "../../../foundation/controls/notice/Notice";
import { FormMessage } from "../../../foundation/controls/notice/FormMessage";

export function AiImportPanel({ draft, onClose, onMerged }: {
  draft: Profile; onClose: () => void; onMerged: (merged: Profile) => void;
}) {
  const t = useTranslator();
  const [kind, setKind] = useState<keyof typeof importPrompts>("existing");
  const [copied, setCopied] = useState<"" | "done" | "failed">("");
  const [pasted, setPasted] = useState("");
  const [parsed, setParsed] = useState<ImportedProfile | null>(null);
  const [message, setMessage] = useState("");
  const prompt = importPrompts[kind];

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(prompt);
      setCopied("done");
    } catch {
      setCopied("failed");
    }
  };
  const review = () => {
    try {
      setParsed(parseImportedProfile(pasted));
      setMessage("");
    } catch (failure) {
      setParsed(null);
      setMessage(failure instanceof Error ? failure.message : "Hasil tidak valid.");
    }
  };

  return (
    <section className="profile-ai-import" aria-label={t("Pengetahuan dari AI lain")}>
      <header>
        <strong>{t("Pengetahuan dari AI lain")}</strong>
        <button type="button" aria-label={t("Tutup impor")} onClick={onClose}>×</button>
      </header>
      <div className="profile-kind" role="group">
        {(["existing", "create"] as const).map((option) => (
          <button key={option} type="button" aria-pressed={kind === option} onClick={() => { setKind(option); setCopied(""); }}>
            {t(option === "existing" ? "AI sudah mengenal saya" : "Buat profil dari awal")}
          </button>
        ))}
      </div>
      <p>{t("1. Jalankan prompt di AI pilihan Anda")}</p>
      <button type="button" onClick={() => void copy()}>{t(copied === "done" ? "Tersalin" : "Salin prompt")}</button>
      <FormMessage>{copied === "failed" && t("Salin manual lewat Lihat prompt.")}</FormMessage>
      <details>
        <summary>{t("Lihat prompt")}</summary>
        <textarea readOnly rows={6} value={prompt} onFocus={(e) => e.target.select()} />
      </details>
      <label>{t("2. Tempel hasil JSON")}
        <textarea rows={5} maxLength={maxPastedChars} value={pasted} placeholder={'{"format":"quarel.profile.v1", …}'}
          onChange={(e) => { setPasted(e.target.value); setParsed(null); setMessage(""); }} />
      </label>
      <button type="button" onClick={review}>{t("Tinjau hasil")}</button>
      {message && <Notice className="notice notice-error" role="alert">{message}</Notice>}
      {parsed && (
        <div className="profile-ai-preview">
          <dl>
            {importedFieldLabels.filter(({ key }) => parsed[key] !== "").map(({ key, label }) => (
              <div key={key}><dt>{label}</dt><dd>{parsed[key]}</dd></div>
            ))}
          </dl>
          <p className="setting-hint">{t("Periksa orang dan perannya. Fakta ditambahkan ke draft; nama dan posisi yang sudah terisi tetap dipakai.")}</p>
          <button type="button" className="primary" onClick={() => onMerged(mergeImportedProfile(draft, parsed))}>{t("Tambahkan ke draft")}</button>
        </div>
      )}
      <p className="setting-hint">{t("Simpan profil setelah memeriksa fakta. Impor ini tidak memakai API aplikasi.")}</p>
    </section>
  );
}
