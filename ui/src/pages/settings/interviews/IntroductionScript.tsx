// The plan's introduction script: one of its profile's scripts, or a new one
// written in the script library, which hands it back to this plan's draft.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { teleprompterList } from "../../../foundation/client/commands";
import type { InterviewPlan } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { interviews } from "../../../foundation/stores/interviews";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { planIntroduction } from "../../../features/teleprompter/script-aids";
import { editScript, scriptStore, type TeleprompterScript } from "../../../features/teleprompter/script-store";
import { Notice } from "../../../foundation/controls/notice/Notice";

/** The scripts of one profile; a list that arrives after the profile changed is dropped. */
function useProfileScripts(profileId: string, onError: (text: string) => void) {
  const [list, setList] = useState<{ profileId: string; scripts: TeleprompterScript[] }>({ profileId: "", scripts: [] });
  useEffect(() => {
    if (profileId === "" || !insideDesktop()) return;
    let current = true;
    teleprompterList(profileId).then(
      (scripts) => current && setList({ profileId, scripts }),
      (failure: unknown) => current && onError(scrubbedErrorText(failure)),
    );
    return () => {
      current = false;
    };
  }, [profileId, onError]);
  return list.profileId === profileId ? list.scripts : [];
}

export function IntroductionScript({ plan, interviewLike, onChange }: {
  plan: InterviewPlan;
  interviewLike: boolean;
  onChange: (patch: Partial<InterviewPlan>) => void;
}) {
  const t = useTranslator();
  const { locale } = useLocale();
  const [error, setError] = useState("");
  const scripts = useProfileScripts(plan.profileId, setError);
  const companyName = useStore(interviews, (s) => s.companies.find((c) => c.id === plan.companyId)?.name ?? "");
  // Writing a new introduction must not throw away another unsaved script of the profile.
  const otherDraft = useStore(scriptStore, (s) => s.drafts[plan.profileId]?.dirty === true);
  const noProfile = plan.profileId === "";

  async function write(): Promise<void> {
    setError("");
    try {
      await saveAssistantConfig({ profileId: plan.profileId });
      editScript(plan.profileId, { script: planIntroduction(plan, companyName, locale), dirty: true, saved: false });
      interviews.setState({ introductionTargetPlanId: plan.id });
      setActiveSettingsTab("teleprompter");
    } catch (failure) {
      setError(scrubbedErrorText(failure));
    }
  }

  return (
    <div className="agenda-introduction">
      <label className="agenda-field">
        <span>{t(interviewLike ? "Perkenalan | naskah sendiri" : "Naskah pembuka")}</span>
        <select value={plan.introductionScriptId ?? ""} disabled={noProfile}
          onChange={(e) => onChange({ introductionScriptId: e.target.value === "" ? null : e.target.value })}>
          <option value="">{t("Pilih naskah dari profil ini")}</option>
          {scripts.map((s) => <option key={s.id} value={s.id}>{s.title}</option>)}
        </select>
      </label>
      <button type="button" disabled={noProfile || otherDraft}
        title={t(otherDraft
          ? "Simpan atau batalkan dahulu draft naskah profil ini di pustaka Teleprompter."
          : "Tulis sendiri tanpa AI. Simpan untuk kembali dan menautkan naskah ke draft rencana ini.")}
        onClick={() => void write()}>
        {t("Tulis")}
      </button>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
    </div>
  );
}
