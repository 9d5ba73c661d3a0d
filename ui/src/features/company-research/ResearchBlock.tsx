// The company form's web research: one run at a time, a result kept only for
// the company identity and privacy state it was asked for, and links opened
// through the core, never followed by the page.
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { companyResearch, companyResearchCancel, researchOpenSource } from "../../foundation/client/commands";
import type { CompanyProfile } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { account } from "../../foundation/stores/account";
import { interviews } from "../../foundation/stores/interviews";
import { loadPreferences, preferences } from "../../foundation/stores/preferences";
import { reportFigures, reportRuns, reportSources, type CompanyResearchReport } from "./report-runs";
import { Notice } from "../../foundation/controls/notice/Notice";

const maxSources = 12;

export const researchIdentity = (c: Pick<CompanyProfile, "id" | "name" | "location" | "website">) =>
  [c.id, c.name, c.location, c.website].join(":");

export function ResearchBlock({ company, onChange }: { company: CompanyProfile; onChange: (patch: Partial<CompanyProfile>) => void }) {
  const t = useTranslator();
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const signedIn = useStore(account, (s) => s.status?.signedIn === true);
  const openAiKey = useStore(preferences, (s) => s.keys.some((k) => k.provider === "openAi" && k.hasKey));
  const sessionRuns = useStore(liveSession, (s) => sessionBusy(s));
  const desktop = insideDesktop();
  const available = managed ? signedIn : openAiKey;
  const identity = researchIdentity(company);

  const [result, setResult] = useState<{ identity: string; report: CompanyResearchReport } | null>(null);
  const [error, setError] = useState("");
  const [running, setRunning] = useState(false);
  const runs = useRef(0);
  const shown = useRef(true);
  const runningRef = useRef(false);
  const identityNow = useRef(identity);
  identityNow.current = identity;

  useEffect(() => {
    shown.current = true;
    if (desktop) loadPreferences().catch(() => undefined);
    return () => {
      shown.current = false;
      if (runningRef.current) companyResearchCancel().catch(() => undefined);
    };
  }, [desktop]);

  async function research() {
    if (running || sessionRuns || !available || company.name.trim() === "" || !desktop) return;
    setError("");
    setResult(null);
    const run = ++runs.current;
    const asked = identity;
    const revision = interviews.getState().privacyRevision;
    setRunning(true);
    runningRef.current = true;
    try {
      const report = await companyResearch(company);
      const current = shown.current && run === runs.current && identityNow.current === asked && interviews.getState().privacyRevision === revision;
      if (current) setResult({ identity: asked, report });
    } catch (failure) {
      if (shown.current && run === runs.current) setError(scrubbedErrorText(failure));
    } finally {
      if (run === runs.current) {
        runningRef.current = false;
        if (shown.current) setRunning(false);
      }
    }
  }

  async function cancel() {
    try {
      await companyResearchCancel();
    } catch (failure) {
      setError(scrubbedErrorText(failure));
    }
  }

  async function open(url: string) {
    try {
      await researchOpenSource(url);
    } catch (failure) {
      setError(scrubbedErrorText(failure));
    }
  }

  const report = result?.identity === identity ? result.report : null;
  const sources = report ? reportSources(report.citations) : [];

  function takeAsNotes(r: CompanyResearchReport) {
    onChange({ researchNotes: r.report, sourceUrls: sources.slice(0, maxSources).map((s) => s.url), researchedOn: r.researchedOn });
    setResult(null);
  }

  return (
    <section className="company-research" aria-label={t("Riset web")}>
      {available ? (
        <div className="company-research-bar">
          <button type="button" className="primary" disabled={running || sessionRuns || company.name.trim() === "" || !desktop}
            onClick={() => void research()}>
            {t(running ? "Mencari sumber…" : "Riset web")}
          </button>
          {running && <button type="button" onClick={() => void cancel()}>{t("Batal")}</button>}
          <span className="company-research-note"
            title={t("Hanya nama, lokasi dan website perusahaan yang dikirim, tanpa profil atau CV. Tinjau hasilnya sebelum menyimpan.")}>
            {t(managed ? "Memakai layanan AI Parlune" : "Memakai API OpenAI Anda")}
          </span>
        </div>
      ) : (
        <div className="company-research-bar">
          <span>{t(managed ? "Masuk ke akun Parlune" : "Hubungkan API utama, atau impor riset dari AI lain.")}</span>
          <button type="button" onClick={() => setActiveSettingsTab(managed ? "account" : "providers")}>
            {t(managed ? "Buka akun" : "Koneksi AI")}
          </button>
        </div>
      )}
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {report && (
        <div className="company-research-result">
          <p className="company-research-report">
            {reportRuns(report.report, report.citations).map((run, i) =>
              run.kind === "text" ? <span key={i}>{run.text}</span> : (
                <button key={i} type="button" className="link-button" title={run.url} onClick={() => void open(run.url)}>{run.text}</button>
              ),
            )}
          </p>
          {sources.length > 0 && (
            <ul className="company-research-sources">
              {sources.map((s) => (
                <li key={s.url}><button type="button" className="link-button" title={s.url} onClick={() => void open(s.url)}>{s.title}</button></li>
              ))}
            </ul>
          )}
          <p className="company-research-figures">{reportFigures(report, { searches: t("pencarian |"), tokens: t("token masuk / keluar") })}</p>
          <div className="company-research-bar">
            <button type="button" disabled={sessionRuns} onClick={() => takeAsNotes(report)}
              title={t("Mengganti catatan riset dan sumber pada draft; simpan perusahaan setelah ditinjau.")}>
              {t("Gunakan sebagai catatan riset")}
            </button>
            <span className="company-research-note">{t("Tinjau dahulu, lalu simpan perusahaan.")}</span>
          </div>
        </div>
      )}
    </section>
  );
}
