// A profile's reference library: the documents whose passages the core may add
// to answers, edited here one at a time. Unsaved edits live in the knowledge
// store until saved, so switching documents or profiles keeps them.
import { FileUp, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { knowledgeDelete, knowledgeSave, profileImportCv } from "../../foundation/client/commands";
import type { KnowledgeDocument, KnowledgeKind } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { useBusyAction } from "../../foundation/use-busy-action";
import { SessionReferences } from "./SessionReferences";
import {
  closeKnowledge, editKnowledge, knowledge, knowledgeGeneration, knowledgeKinds, loadKnowledge, maxReferenceText,
  maxReferenceTitle, newKnowledgeDocument, openKnowledge, settleKnowledgeSave,
} from "../../foundation/stores/knowledge";
import { useProfileKnowledge } from "./use-profile-knowledge";
import "./references.css";
import { Notice } from "../../foundation/controls/notice/Notice";

const savedText = "Referensi tersimpan. Pilih melalui Referensi sesi untuk menggunakannya.";

export function ReferenceLibrary({ profileId }: { profileId: string }) {
  const t = useTranslator();
  const desktop = insideDesktop();
  const saved = useProfileKnowledge(profileId) ?? [];
  const open = useStore(knowledge, (s) => s.drafts[profileId] ?? null);
  const edits = useStore(knowledge, (s) => s.documentDrafts);
  const config = useStore(assistantConfig, (s) => s.config);
  const sessionLocked = useStore(liveSession, sessionBusy);
  const { busy, error, notice: status, setNotice: setStatus, run } = useBusyAction();
  const [confirmDelete, setConfirmDelete] = useState(false);

  const unsaved = Object.values(edits).filter((d) => d.profileId === profileId && !saved.some((s) => s.id === d.id));
  const isSaved = (id: string) => saved.some((d) => d.id === id);
  const active = config.profileId === profileId;
  const inUse = (id: string) => active && config.knowledgeIds.includes(id);
  const kindLabel = (kind: string) => knowledgeKinds.find((k) => k.kind === kind)?.label ?? kind;
  const locked = busy || sessionLocked || !desktop;

  function change(patch: Partial<KnowledgeDocument>) {
    if (!open) return;
    setConfirmDelete(false);
    setStatus("");
    editKnowledge({ ...open, ...patch });
  }

  const save = (document: KnowledgeDocument) => run(async () => {
    const seen = knowledgeGeneration();
    await knowledgeSave(document);
    if (seen !== knowledgeGeneration()) return;
    await loadKnowledge(profileId);
    settleKnowledgeSave(document, seen);
    setStatus(t(savedText));
  });

  const importDocument = (document: KnowledgeDocument) => run(async () => {
    const result = await profileImportCv(null);
    const current = knowledge.getState().drafts[profileId] ?? document;
    editKnowledge({
      ...current,
      content: result.text ?? current.content,
      title: current.title.trim() === "" ? (result.sourceName ?? "") : current.title,
    });
  });

  const remove = (document: KnowledgeDocument) => run(async () => {
    await knowledgeDelete(document.id, profileId);
    closeKnowledge(profileId, document.id);
    setConfirmDelete(false);
    await loadKnowledge(profileId);
  });

  const entry = (document: KnowledgeDocument, draft: boolean) => (
    <li key={document.id}>
      <button type="button" className={`reference-entry${open?.id === document.id ? " is-open" : ""}`} aria-current={open?.id === document.id}
        onClick={() => {
          setConfirmDelete(false);
          setStatus("");
          openKnowledge(document);
        }}>
        <strong>{document.title || t("Referensi baru")}</strong>
        <span className="setting-hint">
          {t(kindLabel(document.kind))}{draft ? " | draft" : ""}{inUse(document.id) ? ` | ${t("dipakai")}` : ""}
        </span>
      </button>
    </li>
  );

  return (
    <div className="reference-library" data-guide="profile-references">
      <header className="reference-library-header">
        <div>
          <h3>{t("Referensi profil")}</h3>
          <p className="setting-hint">{t("Proyek, produk, SOP, dan materi presentasi.")}</p>
        </div>
        <button type="button" className="button button-secondary" disabled={busy}
          onClick={() => {
            setConfirmDelete(false);
            setStatus("");
            editKnowledge(newKnowledgeDocument(profileId));
          }}>
          <Plus size={15} aria-hidden="true" />{t("Tambah")}
        </button>
      </header>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      <div className="reference-library-body">
        <nav aria-label={t("Daftar referensi")}>
          {saved.length + unsaved.length === 0 ? (
            <p className="setting-hint">{t("Belum ada referensi.")}</p>
          ) : (
            <ul className="reference-list">
              {saved.map((d) => entry(edits[d.id] ?? d, false))}
              {unsaved.map((d) => entry(d, true))}
            </ul>
          )}
        </nav>
        {open === null ? (
          <p className="setting-hint">{t("Pilih referensi atau tambahkan yang baru.")}</p>
        ) : (
          <div className="reference-editor">
            {sessionLocked && <p className="notice">{t("Akhiri sesi sebelum mengubah referensi.")}</p>}
            <label className="field-label">{t("Judul")}
              <input className="input" value={open.title} maxLength={maxReferenceTitle} disabled={sessionLocked}
                onChange={(e) => change({ title: e.target.value })} />
            </label>
            <label className="field-label">{t("Jenis")}
              <select className="input" value={open.kind} disabled={sessionLocked}
                onChange={(e) => change({ kind: e.target.value as KnowledgeKind })}>
                {knowledgeKinds.map((k) => <option key={k.kind} value={k.kind}>{t(k.label)}</option>)}
              </select>
            </label>
            <label className="field-label">{t("Teks referensi")}
              <textarea className="input" rows={12} value={open.content} maxLength={maxReferenceText} disabled={sessionLocked}
                placeholder={t("Isi fakta, batas kebijakan, atau materi yang boleh dijadikan dasar jawaban.")}
                onChange={(e) => change({ content: e.target.value })} />
            </label>
            <div className="button-row">
              <button type="button" className="button button-primary"
                disabled={locked || open.title.trim() === "" || open.content.trim() === ""} onClick={() => void save(open)}>
                {t("Simpan")}
              </button>
              <button type="button" className="button button-secondary" disabled={locked}
                title={t("Impor teks PDF, DOCX, atau TXT; dokumen asli tidak disalin.")} onClick={() => void importDocument(open)}>
                <FileUp size={15} aria-hidden="true" />{t("Impor dokumen")}
              </button>
              {isSaved(open.id) && !confirmDelete && (
                <button type="button" className="button button-quiet" disabled={locked} aria-label={t("Hapus referensi")}
                  title={t("Hapus referensi")} onClick={() => setConfirmDelete(true)}>
                  <Trash2 size={15} aria-hidden="true" />
                </button>
              )}
            </div>
            {confirmDelete && (
              <div className="reference-confirm" role="alertdialog" aria-label={t("Hapus referensi ini?")}>
                <span>{t("Hapus referensi ini?")}</span>
                <button type="button" className="button button-danger" disabled={locked} onClick={() => void remove(open)}>{t("Hapus")}</button>
                <button type="button" className="button button-quiet" onClick={() => setConfirmDelete(false)}>{t("Batal")}</button>
              </div>
            )}
            {status && <Notice className="notice notice-success" role="status">{status}</Notice>}
          </div>
        )}
      </div>
      {active && (
        <div className="panel reference-session">
          <h4>{t("Referensi sesi")}</h4>
          <SessionReferences />
        </div>
      )}
    </div>
  );
}
