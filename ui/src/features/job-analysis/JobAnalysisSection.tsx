// The plan's job analysis in its preparation sub-tab: the requirements of the
// job description against the profile's evidence, and up to four of them
// taken into a practice. Answers count only in the scope they were asked in.
import { Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { jobAnalysisCancel, jobAnalysisGet, jobAnalysisSelect, jobAnalysisStart, showPractice } from "../../foundation/client/commands";
import type { InterviewPlan } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { profiles } from "../../foundation/stores/profiles";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { account } from "../../foundation/stores/account";
import { setPreparationIntent } from "../../foundation/stores/preparation-intent";
import {
  analysisErrorText, analysisScope, generalErrorText, isFresh, issueText, maxPracticeTopics, shownSelection, statusOrder, toggledSelection,
  type JobAnalysisView, type RequirementStatus,
} from "./analysis-view";
import "./job-analysis.css";
import { Notice } from "../../foundation/controls/notice/Notice";

export const statusLabels: Record<RequirementStatus, string> = {
  supported: "Ada bukti",
  clarify: "Perlu diperjelas",
  unverified: "Belum ada bukti",
};

interface Scoped<T> {
  scope: string;
  value: T;
}

interface Running {
  scope: string;
  id: string;
  phase: "analysis" | "practice";
}

export interface JobAnalysisSectionProps {
  plan: InterviewPlan;
  savedClean: boolean;
  disabled: boolean;
  onVacancy: (vacancy: string) => void;
}

export function JobAnalysisSection({ plan, savedClean, disabled, onVacancy }: JobAnalysisSectionProps) {
  const t = useTranslator();
  const { locale } = useLocale();
  const profile = useStore(profiles, (s) => s.profiles.find((p) => p.id === plan.profileId) ?? null);
  const status = useStore(account, (s) => s.status);
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const accessMode = managed ? "managedPreview" : "ownKey";
  const sessionRuns = useStore(liveSession, (s) => sessionBusy(s));
  const desktop = insideDesktop();

  const scope = analysisScope({
    planId: plan.id, profileId: plan.profileId, planUpdatedAt: plan.updatedAt, profileUpdatedAt: profile?.updatedAt ?? null,
    savedClean, locale, signedIn: status?.signedIn === true, email: status?.email ?? null, accessMode,
  });
  const [view, setView] = useState<Scoped<JobAnalysisView> | null>(null);
  const [error, setError] = useState<Scoped<unknown> | null>(null);
  const [running, setRunning] = useState<Running | null>(null);
  const [local, setLocal] = useState<{ analysisId: string; ids: string[] } | null>(null);
  const [focused, setFocused] = useState<{ analysisId: string; id: string } | null>(null);
  const loads = useRef(0);
  const scopeNow = useRef(scope);
  const runningAnalysis = useRef<string | null>(null);
  scopeNow.current = scope;

  // Every scope change loads anew and cancels an analysis asked in the old scope.
  useEffect(() => {
    const load = ++loads.current;
    let shown = true;
    if (savedClean && desktop) {
      jobAnalysisGet(plan.id, locale).then(
        (answer) => { if (shown && load === loads.current) setView({ scope, value: answer }); },
        (failure) => { if (shown && load === loads.current) setError({ scope, value: failure }); },
      );
    }
    return () => {
      shown = false;
      const id = runningAnalysis.current;
      if (id !== null) {
        runningAnalysis.current = null;
        jobAnalysisCancel(id).catch(() => undefined);
      }
    };
    // The scope text holds every input of the load.
  }, [scope]);

  const current = view?.scope === scope ? view.value : null;
  const shownError = error?.scope === scope ? error.value : null;
  const busy = running?.scope === scope;
  const analysis = current?.analysis ?? null;
  const fresh = isFresh(current, savedClean);
  const selection = analysis ? shownSelection(analysis, local) : [];
  const issue = current?.issue ?? null;

  function keepError(asked: string, failure: unknown) {
    if (scopeNow.current === asked) setError({ scope: asked, value: failure });
  }

  async function analyse() {
    if (busy || !savedClean || sessionRuns || disabled || !desktop) return;
    const asked = scope;
    const requestId = crypto.randomUUID();
    loads.current++;
    runningAnalysis.current = requestId;
    setRunning({ scope: asked, id: requestId, phase: "analysis" });
    setError(null);
    try {
      const answer = await jobAnalysisStart({ planId: plan.id, language: locale, requestId, force: analysis !== null });
      if (scopeNow.current === asked) setView({ scope: asked, value: answer });
    } catch (failure) {
      keepError(asked, failure);
    } finally {
      if (runningAnalysis.current === requestId) runningAnalysis.current = null;
      setRunning((r) => (r?.id === requestId ? null : r));
    }
  }

  async function cancel() {
    if (running?.phase !== "analysis") return;
    try {
      await jobAnalysisCancel(running.id);
    } catch (failure) {
      keepError(scope, failure);
    }
  }

  async function preparePractice() {
    if (!analysis || !fresh || selection.length === 0 || busy || sessionRuns || !desktop) return;
    const asked = scope;
    const requestId = crypto.randomUUID();
    setRunning({ scope: asked, id: requestId, phase: "practice" });
    setError(null);
    try {
      await jobAnalysisSelect({ planId: plan.id, analysisId: analysis.id, fingerprint: analysis.fingerprint, selectedIds: selection, language: locale });
      if (scopeNow.current === asked) await showPractice(plan.id);
    } catch (failure) {
      keepError(asked, failure);
    } finally {
      setRunning((r) => (r?.id === requestId ? null : r));
    }
  }

  function completeProfile() {
    setPreparationIntent({
      id: crypto.randomUUID(), target: "profile", profileId: plan.profileId, planId: plan.id, field: "resumeDigest",
      createdAt: Date.now(), returnToAnalysis: true,
    });
    setActiveSettingsTab("profile");
  }

  const completeButton = <button type="button" onClick={completeProfile}>{t("Lengkapi profil")}</button>;
  const requirements = analysis?.output.requirements ?? [];
  const shown = requirements.find((r) => focused?.analysisId === analysis?.id && r.id === focused?.id) ?? requirements[0];
  const analysing = busy && running?.phase === "analysis";

  return (
    <section className="job-analysis" aria-labelledby="job-analysis-title" data-preparation-field="analysis" tabIndex={-1}>
      <header className="job-analysis-head">
        <div>
          <h3 id="job-analysis-title">{t("Analisis lowongan")}</h3>
          <p>{t("Cocokkan syarat lowongan dengan pengalaman Anda dan pilih topik latihan.")}</p>
        </div>
        {analysing ? (
          <button type="button" onClick={() => void cancel()}>{t("Batalkan")}</button>
        ) : (
          <button type="button" className="primary" onClick={() => void analyse()}
            disabled={busy || !savedClean || sessionRuns || disabled || !desktop || issue !== null}>
            {t(analysis ? "Analisis ulang" : "Analisis")}
          </button>
        )}
      </header>
      <p className="job-analysis-context">
        {`${current?.profileName || profile?.name || t("Pilih profil")} | ${plan.position || t("Posisi belum diisi")}`}
      </p>
      <details className="job-analysis-sources">
        <summary>{t("Sumber analisis")}</summary>
        <p>{t("Analisis memakai ringkasan pengalaman dan catatan profil yang tersimpan, beserta lowongan ini. Teks CV dipakai jika ringkasan kosong.")}</p>
      </details>
      {!savedClean && <p className="notice">{t("Simpan perubahan rencana sebelum menganalisis.")}</p>}
      {issue !== null && (
        <div className="notice">
          <p>{issueText(issue) ?? generalErrorText()}</p>
          {(issue === "profile" || issue === "length") && completeButton}
          {issue === "vacancy" && profile && profile.jobDescription.trim() !== "" && (
            <button type="button" onClick={() => onVacancy(profile.jobDescription)}>{t("Gunakan deskripsi dari profil")}</button>
          )}
        </div>
      )}
      {shownError !== null && <Notice className="notice notice-error" role="alert">{analysisErrorText(shownError)}</Notice>}
      <p className="job-analysis-note">
        {analysing
          ? t("Membaca persyaratan dan memeriksa bukti profil…")
          : t(managed ? "Analisis memakai layanan AI akun Parlune Anda." : "Analisis memakai koneksi AI Anda.")}
      </p>
      {analysis && (
        <div className="job-analysis-result">
          <p className="job-analysis-stamp">
            {new Date(analysis.createdAt).toLocaleString(locale)}
            {" | "}
            <span className={fresh ? "job-analysis-fresh" : "job-analysis-stale"}>
              {t(fresh ? "Sesuai data tersimpan" : "Data berubah | analisis lama")}
            </span>
          </p>
          {analysis.output.scopeNote && <p>{analysis.output.scopeNote}</p>}
          <p className="job-analysis-counts">
            {statusOrder.map((s) => `${requirements.filter((r) => r.status === s).length} ${t(statusLabels[s])}`).join(" | ")}
          </p>
          <div className="job-analysis-list" role="group" aria-label={t("Persyaratan lowongan")}>
            {requirements.map((r) => {
              const ticked = selection.includes(r.id);
              return (
                <div key={r.id} className="job-analysis-row">
                  <label className="agenda-check">
                    <input type="checkbox" checked={ticked}
                      disabled={!fresh || busy || sessionRuns || (!ticked && selection.length >= maxPracticeTopics)}
                      onChange={(e) => setLocal({ analysisId: analysis.id, ids: toggledSelection(selection, r.id, e.target.checked) })} />
                    <span className="sr-only">{`${t("Latih")} ${r.requirement}`}</span>
                  </label>
                  <button type="button" aria-pressed={shown?.id === r.id} onClick={() => setFocused({ analysisId: analysis.id, id: r.id })}>
                    <span aria-hidden="true">{r.status === "supported" ? "✓" : "?"}</span> {r.requirement}
                    <small>{t(statusLabels[r.status])}</small>
                  </button>
                </div>
              );
            })}
          </div>
          <div className="job-analysis-evidence" aria-live="polite">
            {shown && (
              <>
                <h4>{shown.requirement}</h4>
                <p>{shown.explanation}</p>
                <h5>{t("Kutipan lowongan")}</h5>
                <blockquote>{shown.vacancyEvidence.quote}</blockquote>
                <h5>{t("Bukti dari profil")}</h5>
                {shown.profileEvidence.length === 0
                  ? <p>{t("Belum tertulis dalam sumber profil ini. Ini bukan penilaian kemampuan Anda.")}</p>
                  : shown.profileEvidence.map((e, i) => <blockquote key={`${e.paragraphId}-${i}`}>{e.quote}</blockquote>)}
                {shown.question && (
                  <div className="job-analysis-question">
                    <h5>{t("Perlu dilengkapi")}</h5>
                    <p>{shown.question}</p>
                    {completeButton}
                  </div>
                )}
              </>
            )}
          </div>
          <footer className="job-analysis-foot">
            <span>{`${t("Topik latihan")} ${selection.length}/${maxPracticeTopics}`}</span>
            <button type="button" className="primary" onClick={() => void preparePractice()}
              disabled={!fresh || selection.length === 0 || busy || sessionRuns || !desktop}>
              {busy && running?.phase === "practice" && <Loader2 size={14} className="pipeline-spinner" aria-hidden="true" />}
              {t("Siapkan latihan")}
            </button>
          </footer>
        </div>
      )}
    </section>
  );
}
