// The plan form: details, preparation and schedule of one plan draft. Every
// change is kept as the plan's dirty draft.
import { useEffect, useState, type ReactNode } from "react";
import type { InterviewPlan } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { profiles } from "../../../foundation/stores/profiles";
import { editPlan, interviews } from "../../../foundation/stores/interviews";
import { preparationIntent } from "../../../foundation/stores/preparation-intent";
import { localInputValue, readLocalInput, scheduleText } from "../../../features/schedule-time/schedule-time";
import { answerLengths, answerStyles } from "../../../features/session-options/answer-options";
import { LanguagePicker } from "../../../features/session-options/LanguagePicker";
import { IntroductionScript } from "./IntroductionScript";
import { checklist, isInterviewLike, planStatuses, sessionModes, statusLabel, toggledPreparation, withProfile } from "./plans";
import { JobAnalysisSection } from "../../../features/job-analysis/JobAnalysisSection";
import { PlanReminders } from "../../../features/reminders/PlanReminders";
import { FormMessage } from "../../../foundation/controls/notice/FormMessage";

type SubTab = "details" | "preparation" | "schedule";

function openingTab(plan: InterviewPlan): SubTab {
  const intent = preparationIntent.getState().intent;
  const { planPreparationId } = interviews.getState();
  // A preflight sent the user to a field of the details.
  const detailsField = intent?.target === "interviews" && intent.planId === plan.id && (intent.field === "position" || intent.field === "vacancy");
  if (!detailsField && ((intent?.returnToAnalysis && intent.planId === plan.id) || planPreparationId === plan.id || plan.introductionScriptId)) {
    if (planPreparationId === plan.id) interviews.setState({ planPreparationId: null });
    return "preparation";
  }
  return "details";
}

function Field({ label, children }: { label: string; children: ReactNode }) {
  return <label className="agenda-field"><span>{label}</span>{children}</label>;
}

export function PlanForm({ plan, busy }: { plan: InterviewPlan; busy: boolean }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const stored = useStore(profiles, (s) => s.profiles);
  const companies = useStore(interviews, (s) => s.companies);
  const savedClean = useStore(interviews, (s) => s.plans.some((p) => p.id === plan.id) && s.planDrafts[plan.id]?.dirty !== true);
  const [tab, setTab] = useState<SubTab>(() => openingTab(plan));
  const [scheduleError, setScheduleError] = useState("");
  useEffect(() => setScheduleError(""), [plan.id]);

  const change = (patch: Partial<InterviewPlan>) => {
    const current = interviews.getState().planDrafts[plan.id]?.value ?? plan;
    editPlan({ ...current, ...patch });
  };
  const interviewLike = isInterviewLike(plan);
  const text = (key: "title" | "position" | "stage" | "interviewer" | "location" | "meetingUrl", max: number, extra: Record<string, string> = {}) => (
    <input value={plan[key]} maxLength={max} onChange={(e) => change({ [key]: e.target.value })} {...extra} />
  );
  const area = (key: "vacancy" | "notes" | "questions" | "followUp", rows: number, max: number, extra: Record<string, string> = {}) => (
    <textarea rows={rows} maxLength={max} value={plan[key]} onChange={(e) => change({ [key]: e.target.value })} {...extra} />
  );

  return (
    <fieldset className="agenda-form" disabled={busy}>
      <div className="agenda-subtabs" role="group" aria-label={t("Bagian rencana")}>
        {([["details", interviewLike ? "Lowongan" : "Detail"], ["preparation", "Persiapan"], ["schedule", "Jadwal"]] as const).map(([id, label]) => (
          <button key={id} type="button" aria-pressed={tab === id} onClick={() => setTab(id)}>{t(label)}</button>
        ))}
      </div>
      {tab === "details" && (
        <div className="agenda-grid">
          <Field label={t("Jenis sesi")}>
            <select value={plan.sessionMode ?? "interview"} onChange={(e) => change({ sessionMode: e.target.value as InterviewPlan["sessionMode"] })}>
              {sessionModes.map(([value, label]) => <option key={value} value={value}>{t(label)}</option>)}
            </select>
          </Field>
          <Field label={pick(locale, "Judul", "Title")}>{text("title", 200, { "aria-label": t("Judul rencana"), placeholder: t("Interview | posisi | perusahaan"), "data-preparation-field": "plan" })}</Field>
          <Field label={pick(locale, "Profil", "Profile")}>
            <select aria-label={t("Profil rencana")} value={plan.profileId} onChange={(e) => {
              const chosen = stored.find((p) => p.id === e.target.value);
              change(withProfile(plan, e.target.value, chosen?.jobTitle ?? ""));
            }}>
              <option value="">{t("Pilih profil")}</option>
              {stored.map((p) => <option key={p.id} value={p.id}>{`${p.name} | ${p.jobTitle}`}</option>)}
            </select>
          </Field>
          <Field label={t(interviewLike ? "Posisi dilamar" : "Topik / tujuan")}>
            {text("position", 400, { "data-preparation-field": "position" })}
          </Field>
          <Field label={t("Perusahaan")}>
            <select value={plan.companyId ?? ""} onChange={(e) => change({ companyId: e.target.value === "" ? null : e.target.value })}>
              <option value="">{t("Belum dipilih")}</option>
              {companies.map((c) => <option key={c.id} value={c.id}>{`${c.name} | ${c.location}`}</option>)}
            </select>
          </Field>
          {interviewLike && (
            <Field label={t("Tahap")}>
              {text("stage", 150, { list: "agenda-stages" })}
              <datalist id="agenda-stages">
                {["Screening", "HR", t("Teknis"), "User / hiring manager", "Final"].map((s) => <option key={s} value={s} />)}
              </datalist>
            </Field>
          )}
          <Field label={t(interviewLike ? "Deskripsi lowongan" : "Konteks sesi")}>
            {area("vacancy", 5, 10000, {
              "data-preparation-field": "vacancy",
              placeholder: t(interviewLike ? "Tanggung jawab, persyaratan, dan konteks posisi ini." : "Agenda dan konteks untuk sesi ini."),
            })}
          </Field>
          <Field label={t("Status")}>
            <select value={plan.status} onChange={(e) => change({ status: e.target.value as InterviewPlan["status"] })}>
              {planStatuses.map((status) => <option key={status} value={status}>{statusLabel(status, locale)}</option>)}
            </select>
          </Field>
          <Field label={t(interviewLike ? "Interviewer" : "Peserta / pembicara")}>
            {text("interviewer", 400, { placeholder: t("Nama / peran | opsional") })}
          </Field>
        </div>
      )}
      {tab === "preparation" && (
        <div className="agenda-sections">
          {interviewLike && (
            <JobAnalysisSection plan={plan} savedClean={savedClean} disabled={busy} onVacancy={(vacancy: string) => { change({ vacancy }); setTab("details"); }} />
          )}
          <details>
            <summary>{t("Bahasa dan gaya jawaban")}</summary>
            <div className="agenda-grid">
              {([["sourceLanguage", "Bahasa sumber"], ["answerLanguage", "Bahasa jawaban"], ["translationLanguage", "Bahasa terjemahan"]] as const).map(([key, label]) => (
                <Field key={key} label={t(label)}>
                  <LanguagePicker value={plan[key]} label={t(label)} disabled={busy} onChange={(value) => change({ [key]: value })} />
                </Field>
              ))}
              <Field label={t("Gaya tutur")}>
                <select value={plan.answerStyle} onChange={(e) => change({ answerStyle: e.target.value as InterviewPlan["answerStyle"] })}>
                  {answerStyles.map((s) => <option key={s.value} value={s.value}>{t(s.label)}</option>)}
                </select>
              </Field>
              <Field label={t("Panjang jawaban")}>
                <select value={plan.answerLength} onChange={(e) => change({ answerLength: e.target.value as InterviewPlan["answerLength"] })}>
                  {answerLengths.map((l) => <option key={l.value} value={l.value}>{pick(locale, l.id, l.en)}</option>)}
                </select>
              </Field>
              <label className="agenda-check">
                <input type="checkbox" role="switch" checked={plan.translations} onChange={(e) => change({ translations: e.target.checked })} />
                {t("Terjemahan aktif")}
              </label>
            </div>
          </details>
          <details open={!interviewLike || plan.introductionScriptId !== null}>
            <summary>{t("Naskah, catatan, dan daftar cek")}</summary>
            <IntroductionScript plan={plan} interviewLike={interviewLike} onChange={change} />
            <Field label={t("Catatan persiapan")}>{area("notes", 3, 4000)}</Field>
            <Field label={t(interviewLike ? "Pertanyaan untuk interviewer" : "Pertanyaan untuk sesi")}>{area("questions", 3, 4000)}</Field>
            <div className="agenda-checklist">
              {checklist.map(({ key, label }) => (
                <label key={key} className="agenda-check">
                  <input type="checkbox" checked={plan.preparation.includes(key)}
                    onChange={(e) => change({ preparation: toggledPreparation(plan.preparation, key, e.target.checked) })} />
                  {t(label)}
                </label>
              ))}
            </div>
          </details>
          <details>
            <summary>{t("Evaluasi & tindak lanjut")}</summary>
            {area("followUp", 3, 4000, { "aria-label": t("Evaluasi interview"), placeholder: t("Hasil interview dan tindak lanjut Anda.") })}
          </details>
        </div>
      )}
      {tab === "schedule" && (
        <div className="agenda-grid">
          <Field label={t("Waktu perangkat")}>
            <input type="datetime-local" value={localInputValue(plan.scheduledAt)} onChange={(e) => {
              try {
                const at = readLocalInput(e.target.value);
                setScheduleError("");
                change({ scheduledAt: at, timeZone: Intl.DateTimeFormat().resolvedOptions().timeZone });
              } catch (failure) {
                setScheduleError(t((failure as Error).message));
              }
            }} />
          </Field>
          <Field label={t("Durasi (menit)")}>
            <input type="number" min={5} max={480} value={plan.durationMinutes}
              onChange={(e) => change({ durationMinutes: Number(e.target.value) })} />
          </Field>
          <FormMessage className="agenda-wide">{scheduleError}</FormMessage>
          <p className="agenda-schedule">{scheduleText(plan.scheduledAt, plan.timeZone, locale)}</p>
          <PlanReminders plan={plan} savedClean={savedClean} />
          <Field label={t("Media")}>
            <select value={plan.format} onChange={(e) => change({ format: e.target.value as InterviewPlan["format"] })}>
              {([["online", "Online"], ["onsite", "Tatap muka"], ["phone", "Telepon"]] as const).map(([v, l]) => <option key={v} value={v}>{t(l)}</option>)}
            </select>
          </Field>
          <Field label={t("Tautan pertemuan")}>{text("meetingUrl", 1800, { type: "url", placeholder: "https://…" })}</Field>
          <Field label={t("Lokasi / petunjuk")}>{text("location", 800)}</Field>
        </div>
      )}
    </fieldset>
  );
}
