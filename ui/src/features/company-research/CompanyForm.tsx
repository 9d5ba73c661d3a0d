// The company editor's form: every change goes to the owner's draft; the web
// research and the hand-off to another AI fill the draft, never save it.
import { useEffect, useState, type ReactNode } from "react";
import type { CompanyProfile } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useLocale } from "../../foundation/i18n/use-locale";
import { buildResearchPrompt, mergeResearchResult, parseResearchResult, type CompanyResearchResult } from "./handoff";
import { ResearchBlock } from "./ResearchBlock";
import "./company-research.css";
import { Notice } from "../../foundation/controls/notice/Notice";

/** The sources box's lines, trimmed, blank ones dropped. */
export const sourceLines = (text: string) => text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== "");

function Field({ label, children }: { label: string; children: ReactNode }) {
  return <label className="agenda-field"><span>{label}</span>{children}</label>;
}

export interface CompanyFormProps {
  company: CompanyProfile;
  disabled?: boolean;
  onChange: (patch: Partial<CompanyProfile>) => void;
}

export function CompanyForm({ company, disabled = false, onChange }: CompanyFormProps) {
  const t = useTranslator();
  const { locale } = useLocale();
  const [sourcesText, setSourcesText] = useState(company.sourceUrls.join("\n"));
  const [pasted, setPasted] = useState("");
  const [preview, setPreview] = useState<CompanyResearchResult | null>(null);
  const [copied, setCopied] = useState(false);
  const [message, setMessage] = useState("");
  useEffect(() => setSourcesText(company.sourceUrls.join("\n")), [company.id]);

  const line = (key: "name" | "location" | "website" | "industry", max: number, extra: Record<string, string> = {}) => (
    <input value={company[key]} maxLength={max} onChange={(e) => onChange({ [key]: e.target.value })} {...extra} />
  );
  const area = (key: "about" | "products" | "researchNotes", rows: number, max: number) => (
    <textarea rows={rows} maxLength={max} value={company[key]} onChange={(e) => onChange({ [key]: e.target.value })} />
  );

  async function copyPrompt() {
    setMessage("");
    try {
      await navigator.clipboard.writeText(buildResearchPrompt(company));
      setCopied(true);
    } catch (failure) {
      setMessage(scrubbedErrorText(failure));
    }
  }

  function review() {
    const checked = parseResearchResult(pasted);
    if (checked.ok) {
      setPreview(checked.value);
      setMessage("");
    } else {
      setPreview(null);
      setMessage(checked.message);
    }
  }

  function apply(result: CompanyResearchResult) {
    const merged = mergeResearchResult(company, result, locale);
    if (!merged.ok) {
      setMessage(merged.message);
      return;
    }
    onChange(merged.value);
    setSourcesText(merged.value.sourceUrls.join("\n"));
    setPreview(null);
    setPasted("");
    setMessage("");
  }

  return (
    <fieldset className="agenda-form company-form" disabled={disabled}>
      <div className="agenda-grid">
        <Field label={t("Nama perusahaan")}>{line("name", 200)}</Field>
        <Field label={t("Lokasi")}>{line("location", 400)}</Field>
        <Field label="Website">{line("website", 1800, { type: "url", placeholder: "https://…" })}</Field>
        <Field label={t("Bidang usaha")}>{line("industry", 200)}</Field>
      </div>
      <Field label={t("Tentang perusahaan")}>{area("about", 4, 6000)}</Field>
      <Field label={t("Produk / layanan")}>{area("products", 3, 4000)}</Field>
      <ResearchBlock company={company} onChange={(patch) => {
        onChange(patch);
        if (patch.sourceUrls) setSourcesText(patch.sourceUrls.join("\n"));
      }} />
      <details className="company-handoff">
        <summary>{t("Riset dengan AI lain")}</summary>
        <button type="button" disabled={company.name.trim() === ""} onClick={() => void copyPrompt()}>
          {t(copied ? "Prompt tersalin" : "Salin prompt riset")}
        </button>
        <Field label={t("Hasil riset perusahaan dari AI lain")}>
          <textarea rows={4} value={pasted} placeholder={t("Tempel JSON hasil riset")}
            onChange={(e) => { setPasted(e.target.value); setPreview(null); }} />
        </Field>
        <button type="button" disabled={pasted.trim() === ""} onClick={review}>{t("Tinjau hasil")}</button>
        {/* The check's messages are the same Indonesian in both languages. */}
        {message && <Notice className="notice notice-error" role="alert">{message}</Notice>}
        {preview && (
          <div className="company-handoff-preview">
            <h4>{[preview.name, preview.location].join(" | ")}</h4>
            <p>{preview.about}</p>
            <p>{preview.products}</p>
            <p>{preview.researchNotes}</p>
            <ul>{preview.sourceUrls.map((url) => <li key={url}>{url}</li>)}</ul>
            <p className="company-research-figures">
              {`${preview.sourceUrls.length} ${t("sumber |")} ${preview.researchedOn || t("Tanggal belum tersedia")}`}
            </p>
            <button type="button" className="primary" onClick={() => apply(preview)}>{t("Masukkan ke draft")}</button>
          </div>
        )}
      </details>
      <details className="company-sources" open>
        <summary>{t("Sumber & catatan riset")}</summary>
        <Field label={t("Sumber | satu URL per baris")}>
          <textarea rows={3} value={sourcesText}
            onChange={(e) => { setSourcesText(e.target.value); onChange({ sourceUrls: sourceLines(e.target.value) }); }} />
        </Field>
        <Field label={t("Tanggal riset")}>
          <input type="date" value={company.researchedOn} onChange={(e) => onChange({ researchedOn: e.target.value })} />
        </Field>
        <Field label={t("Catatan / hal belum terverifikasi")}>{area("researchNotes", 3, 6000)}</Field>
      </details>
    </fieldset>
  );
}
