// The links to the three policy documents and the reader they open.
import { useState } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { Modal } from "../../foundation/components/Modal";
import { legalDocuments, type LegalDocument } from "./legal-documents";
import { policyVersion } from "./privacy-store";

function LegalReader({ document, onClose }: { document: LegalDocument; onClose: () => void }) {
  const t = useTranslator();
  const { locale } = useLocale();
  return (
    <Modal title={pick(locale, document.titleId, document.titleEn)} onClose={onClose} className="legal-reader">
      <button type="button" className="button button-quiet modal-close" onClick={onClose}>{t("Tutup")}</button>
      <p className="setting-hint">{t("Berlaku sejak")} 3 November 2026 | {policyVersion}</p>
      {document.sections.map((s) => (
        <section key={s.headingEn} className="legal-section">
          <h3>{pick(locale, s.headingId, s.headingEn)}</h3>
          <p>{pick(locale, s.bodyId, s.bodyEn)}</p>
        </section>
      ))}
      <div className="modal-actions">
        <button type="button" className="button button-secondary" onClick={onClose}>{t("Kembali")}</button>
      </div>
    </Modal>
  );
}

export function LegalLinks() {
  const t = useTranslator();
  const { locale } = useLocale();
  const [open, setOpen] = useState<LegalDocument | null>(null);
  return (
    <nav className="legal-links" aria-label={t("Dokumen kebijakan")}>
      {legalDocuments.map((d) => (
        <button key={d.key} type="button" className="button button-quiet button-link" onClick={() => setOpen(d)}>
          {pick(locale, d.titleId, d.titleEn)}
        </button>
      ))}
      {open && <LegalReader document={open} onClose={() => setOpen(null)} />}
    </nav>
  );
}
