// The Agenda tab: interview plans and the companies they point to, each a list
// beside an editor over the interviews store's drafts.
import { Trash2 } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { showPractice } from "../../../foundation/client/commands";
import { useAppEvent } from "../../../foundation/client/use-app-event";
import type { CompanyProfile, InterviewPlan } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../../foundation/stores/profiles";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { scheduleText } from "../../../features/schedule-time/schedule-time";
import {
  applyPlan, editCompany, editPlan, interviews, loadInterviews, newCompany, newInterviewPlan, removeCompany, removePlan,
  saveCompany, savePlan,
} from "../../../foundation/stores/interviews";
import { SectionHeader } from "../frame/SectionHeader";
import { PlanForm } from "./PlanForm";
import { duplicatePlan, isInactive, isInterviewLike, listedPlans, saveBlocker, statusLabel } from "./plans";
import "./agenda.css";
import { CompanyForm } from "../../../features/company-research/CompanyForm";
import { Notice } from "../../../foundation/controls/notice/Notice";

export function AgendaScreen() {
  const t = useTranslator();
  const { locale } = useLocale();
  const desktop = insideDesktop();
  const store = useStore(interviews, (s) => s);
  const stored = useStore(profiles, (s) => s.profiles);
  const config = useStore(assistantConfig, (s) => s.config);
  const session = useStore(liveSession, (s) => sessionBusy(s));
  const { busy, error, setError, notice: message, setNotice: setMessage, run } = useBusyAction();
  // The room's refusal holds only while the room is open.
  const [roomRefusal, setRoomRefusal] = useState("");
  useAppEvent("practice-closed", () => setRoomRefusal(""));
  const practise = (planId: string) => run(async () => {
    setRoomRefusal("");
    try {
      await showPractice(planId);
    } catch (failure) {
      if ((failure as { messageId?: unknown } | null)?.messageId !== "error.practice.roomOpen") throw failure;
      setRoomRefusal(scrubbedErrorText(failure));
    }
  });
  const [confirming, setConfirming] = useState<string | null>(null);

  useEffect(() => {
    Promise.all([loadInterviews(), loadProfiles()]).catch((failure) => setError(scrubbedErrorText(failure)));
  }, []);

  const plansSection = store.section === "plans";
  const activeProfileId = config.profileId ?? null;
  const savedPlan = (id: string) => store.plans.some((p) => p.id === id);
  const savedCompany = (id: string) => store.companies.some((c) => c.id === id);
  const plan: InterviewPlan | undefined = store.editingPlanId
    ? (store.planDrafts[store.editingPlanId]?.value ?? store.plans.find((p) => p.id === store.editingPlanId))
    : undefined;
  const company: CompanyProfile | undefined = store.editingCompanyId
    ? (store.companyDrafts[store.editingCompanyId]?.value ?? store.companies.find((c) => c.id === store.editingCompanyId))
    : undefined;
  const planDirty = plan ? store.planDrafts[plan.id]?.dirty === true : false;
  const companyDirty = company ? store.companyDrafts[company.id]?.dirty === true : false;

  const create = () => {
    setConfirming(null);
    if (plansSection) {
      const profile = stored.find((p) => p.id === activeProfileId);
      editPlan(newInterviewPlan(profile?.id ?? "", profile?.jobTitle ?? ""));
    } else {
      editCompany(newCompany());
    }
  };
  const switchSection = (section: "plans" | "companies") => {
    interviews.setState({ section });
    setConfirming(null);
    setError("");
    setMessage("");
  };
  const choosePlan = (id: string) => {
    setConfirming(null);
    const draft = store.planDrafts[id];
    const saved = store.plans.find((p) => p.id === id);
    if (draft) interviews.setState({ editingPlanId: id, section: "plans" });
    else if (saved) editPlan(saved, false);
  };
  const chooseCompany = (id: string) => {
    setConfirming(null);
    const draft = store.companyDrafts[id];
    const saved = store.companies.find((c) => c.id === id);
    if (draft) interviews.setState({ editingCompanyId: id, section: "companies" });
    else if (saved) editCompany(saved, false);
  };
  const createLabel = plansSection ? "Buat rencana" : "Tambah perusahaan";
  const listed = listedPlans(store.plans, activeProfileId);
  const newPlanDrafts = Object.values(store.planDrafts).filter((d) => !savedPlan(d.value.id));
  const newCompanyDrafts = Object.values(store.companyDrafts).filter((d) => !savedCompany(d.value.id));

  return (
    <section className="agenda-screen" data-guide="interview-plans">
      <div className="agenda-head">
        <SectionHeader title="Agenda" />
        <button type="button" className="primary" disabled={busy} onClick={create}>{t(createLabel)}</button>
      </div>
      <div className="agenda-switch" role="group" aria-label={t("Persiapan interview")}>
        <button type="button" aria-pressed={plansSection} onClick={() => switchSection("plans")}>{t("Rencana")}</button>
        <button type="button" aria-pressed={!plansSection} onClick={() => switchSection("companies")}>{t("Perusahaan")}</button>
      </div>
      {session && <p className="notice">{t("Akhiri sesi sebelum menyimpan perubahan. Draft tetap tersedia.")}</p>}
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {roomRefusal && <Notice className="notice notice-error" role="alert">{roomRefusal}</Notice>}
      {message && <Notice className="notice notice-success" role="status">{message}</Notice>}
      {confirming && (
        <div className="agenda-confirm" role="alertdialog">
          <span>{t(plansSection ? "Hapus rencana ini? Profil dan naskah tetap tersimpan." : "Hapus perusahaan? Rencana tetap tersimpan tanpa tautan perusahaan.")}</span>
          <button type="button" className="danger" disabled={busy || session} onClick={() => void run(async () => {
            await (plansSection ? removePlan(confirming) : removeCompany(confirming));
            setConfirming(null);
          })}>{t("Hapus")}</button>
          <button type="button" onClick={() => setConfirming(null)}>{t("Batal")}</button>
        </div>
      )}
      <div className="agenda-body">
        <aside className="agenda-list">
          {plansSection ? (
            <>
              {!store.loaded && <p>{t("Memuat…")}</p>}
              <ul>
                {listed.map((p) => (
                  <li key={p.id}>
                    <button type="button" aria-current={p.id === plan?.id ? "true" : undefined} onClick={() => choosePlan(p.id)}>
                      <strong>{p.title}</strong>
                      <span>{p.position}</span>
                      <span className="agenda-meta">
                        <span className={`status-pill status-${p.status}`}>{statusLabel(p.status, locale)}</span>
                        {p.id === config.interviewPlanId && <> | {t("dipakai")}</>}
                        {store.planDrafts[p.id]?.dirty && " | draft"}
                      </span>
                      <span className="agenda-when">{scheduleText(p.scheduledAt, p.timeZone, locale)}</span>
                    </button>
                  </li>
                ))}
                {newPlanDrafts.map((d) => (
                  <li key={d.value.id}>
                    <button type="button" aria-current={d.value.id === plan?.id ? "true" : undefined} onClick={() => choosePlan(d.value.id)}>
                      <strong>{d.value.title || t("Rencana baru")}</strong>
                      <span>{t("Draft belum disimpan")}</span>
                    </button>
                  </li>
                ))}
              </ul>
              {store.loaded && listed.length === 0 && !plan && <p>{t("Belum ada rencana.")}</p>}
            </>
          ) : (
            <>
              <ul>
                {store.companies.map((c) => (
                  <li key={c.id}>
                    <button type="button" aria-current={c.id === company?.id ? "true" : undefined} onClick={() => chooseCompany(c.id)}>
                      <strong>{c.name}</strong>
                      <span>{(c.location || t("Lokasi belum diisi")) + (store.companyDrafts[c.id]?.dirty ? " | draft" : "")}</span>
                    </button>
                  </li>
                ))}
                {newCompanyDrafts.map((d) => (
                  <li key={d.value.id}>
                    <button type="button" aria-current={d.value.id === company?.id ? "true" : undefined} onClick={() => chooseCompany(d.value.id)}>
                      <strong>{d.value.name || t("Perusahaan baru")}</strong>
                      <span>{t("Draft belum disimpan")}</span>
                    </button>
                  </li>
                ))}
              </ul>
              {store.companies.length === 0 && !company && <p>{t("Belum ada perusahaan.")}</p>}
            </>
          )}
        </aside>
        <div className="agenda-editor">
          {plansSection && !plan && (
            <div className="agenda-empty">
              <p>{t("Pilih rencana atau buat yang baru.")}</p>
              <button type="button" className="primary" disabled={busy} onClick={create}>{t("Buat rencana")}</button>
            </div>
          )}
          {plansSection && plan && (
            <>
              <header className="agenda-editor-head">
                <h3>{t(savedPlan(plan.id) ? "Edit rencana" : "Rencana baru")}</h3>
                <span className="agenda-state">{t(planDirty ? "Belum disimpan" : "Tersimpan")}</span>
              </header>
              <PlanForm key={plan.id} plan={plan} busy={busy} />
              <footer className="agenda-footer">
                <button type="button" className="primary" disabled={busy || saveBlocker(plan, { session, desktop }) !== null}
                  title={t(saveBlocker(plan, { session, desktop }) ?? "Simpan rencana")}
                  onClick={() => void run(async () => { await savePlan(plan); setMessage(t("Rencana tersimpan.")); })}>{t("Simpan")}</button>
                <button type="button" disabled={busy || !savedPlan(plan.id) || planDirty || isInactive(plan)}
                  title={t("Memuat profil, bahasa dan konteks rencana; sesi lama diakhiri jika masih aktif.")}
                  onClick={() => void run(async () => { await applyPlan(plan); setActiveSettingsTab("workspace"); })}>{t("Siapkan sesi")}</button>
                {desktop && isInterviewLike(plan) && (
                  <button type="button" disabled={busy || session || !savedPlan(plan.id) || planDirty}
                    onClick={() => void practise(plan.id)}>{t("Latih wawancara ini")}</button>
                )}
                <button type="button" aria-label={t("Hapus rencana")} disabled={busy || session || !savedPlan(plan.id)}
                  onClick={() => setConfirming(plan.id)}><Trash2 size={16} aria-hidden /></button>
                <button type="button" onClick={() => editPlan(duplicatePlan(plan, locale))}>{t("Duplikat")}</button>
              </footer>
            </>
          )}
          {!plansSection && !company && (
            <div className="agenda-empty">
              <p>{t("Pilih perusahaan atau tambahkan yang baru.")}</p>
              <button type="button" className="primary" disabled={busy} onClick={create}>{t("Tambah perusahaan")}</button>
            </div>
          )}
          {!plansSection && company && (
            <>
              <header className="agenda-editor-head">
                <h3>{t("Profil perusahaan")}</h3>
                <span className="agenda-state">{t(companyDirty ? "Belum disimpan" : "Tersimpan")}</span>
              </header>
              <CompanyForm company={company} disabled={busy} onChange={(patch: Partial<CompanyProfile>) => {
                const current = interviews.getState().companyDrafts[company.id]?.value ?? company;
                editCompany({ ...current, ...patch });
              }} />
              <footer className="agenda-footer">
                <button type="button" className="primary" disabled={busy || session || !desktop || company.name.trim() === ""}
                  onClick={() => void run(async () => { await saveCompany(company); setMessage(t("Perusahaan tersimpan.")); })}>{t("Simpan perusahaan")}</button>
                <button type="button" aria-label={t("Hapus perusahaan")} disabled={busy || session || !savedCompany(company.id)}
                  onClick={() => setConfirming(company.id)}><Trash2 size={16} aria-hidden /></button>
              </footer>
            </>
          )}
        </div>
      </div>
    </section>
  );
}
