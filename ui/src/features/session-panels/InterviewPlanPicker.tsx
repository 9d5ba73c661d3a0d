// The plan the next session uses. Using a plan saves the configuration, and
// that save ends a running session unasked: the choice waits until it is over.
import { useEffect, useState } from "react";
import { Select } from "../../foundation/controls/select/Select";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { setActiveSettingsTab } from "../../foundation/stores/ui-preferences";
import { scheduleText } from "../schedule-time/schedule-time";
import { applyPlan, editPlan, interviews, loadInterviews, newInterviewPlan } from "../../foundation/stores/interviews";
import "./session-panels.css";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

const noPlan = "";
const isClosed = (status: string) => status === "completed" || status === "cancelled";

export function InterviewPlanPicker({ compact = false }: { compact?: boolean }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const plans = useStore(interviews, (s) => s.plans);
  const people = useStore(profiles, (s) => s.profiles);
  const config = useStore(assistantConfig, (s) => s.config);
  const busy = useStore(liveSession, sessionBusy);
  const [applying, setApplying] = useState(false);
  const [error, setError] = useState("");

  useEffect(() => {
    loadInterviews().catch((failure: unknown) => setError(scrubbedErrorText(failure)));
    loadProfiles().catch(() => {});
  }, []);

  const activeId = config.interviewPlanId;
  const offered = plans.filter((p) => p.id === activeId || !isClosed(p.status));
  const active = plans.find((p) => p.id === activeId);
  const profileName = (id: string) => people.find((p) => p.id === id)?.name ?? pick(locale, "Profil", "Profile");

  async function choose(id: string) {
    setApplying(true);
    setError("");
    try {
      const plan = plans.find((p) => p.id === id);
      if (plan) await applyPlan(plan);
      else await saveAssistantConfig({ interviewPlanId: null });
    } catch (failure) {
      setError(scrubbedErrorText(failure));
    } finally {
      setApplying(false);
    }
  }

  const startDraft = (scheduled: boolean) => {
    const owner = people.find((p) => p.id === config.profileId);
    editPlan(newInterviewPlan(owner?.id ?? "", owner?.jobTitle ?? "", scheduled));
    setActiveSettingsTab("interviews");
  };

  return (
    <div className="plan-picker">
      <label className="quick-row">
        <span>{t("Rencana")}</span>
        <Select aria-label={t("Rencana interview aktif")} value={activeId ?? noPlan} disabled={applying || busy}
          onChange={(e) => void choose(e.target.value)}>
          <option value={noPlan}>{t("Tanpa rencana")}</option>
          {offered.map((p) => <option key={p.id} value={p.id}>{`${p.title} | ${profileName(p.profileId)}`}</option>)}
        </Select>
      </label>
      {busy && <p className="answer-hint">{t("Selesaikan sesi sebelum mengganti rencana.")}</p>}
      {!compact && (
        <>
          {active && <p className="answer-hint">{`${active.position} | ${scheduleText(active.scheduledAt, active.timeZone, locale)}`}</p>}
          <div className="quick-presets">
            <button type="button" className="chip" onClick={() => startDraft(false)}>{t("Buat rencana")}</button>
            <button type="button" className="chip" onClick={() => startDraft(true)}>{t("Jadwalkan")}</button>
            <button type="button" className="chip" onClick={() => setActiveSettingsTab("interviews")}>{t("Kelola")}</button>
          </div>
        </>
      )}
      <FormMessage>{error}</FormMessage>
    </div>
  );
}
