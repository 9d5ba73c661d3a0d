// The settings page's side of "Complete setup": it opens the profile or plan the
// preflight found lacking, puts the focus on the field to fill, and offers the
// way back to where the user came from.
import { ClipboardList } from "lucide-react";
import { useEffect, useRef } from "react";
import { StackedBanner } from "../../foundation/controls/notice/StackedBanner";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { editPlan, interviews, loadInterviews, newInterviewPlan } from "../../foundation/stores/interviews";
import {
  clearPreparationIntent, followPreparationIntent, preparationIntent, setPreparationIntent, type PreparationIntent,
} from "../../foundation/stores/preparation-intent";
import { keepProfileDraft, profileDrafts } from "../../foundation/stores/profile-drafts";
import { loadProfiles, newProfile, profiles } from "../../foundation/stores/profiles";
import { setActiveSettingsTab, uiPreferences } from "../../foundation/stores/ui-preferences";

const focusTries = 60;

/** Opens what the intent names, or a new draft when it is gone; the tab follows even when a load fails. */
export async function openPreparationTarget(intent: PreparationIntent): Promise<void> {
  try {
    if (intent.target === "profile") {
      await loadProfiles();
      const exists = profiles.getState().profiles.some((p) => p.id === intent.profileId);
      if (exists) profileDrafts.setState({ editingId: intent.profileId });
      else keepProfileDraft(newProfile());
    } else {
      await Promise.all([loadInterviews(), loadProfiles()]);
      const { plans, planDrafts } = interviews.getState();
      const plan = plans.find((p) => p.id === intent.planId);
      if (plan && planDrafts[plan.id]) interviews.setState({ editingPlanId: plan.id, section: "plans" });
      else if (plan) editPlan(plan, false);
      else {
        const profile = profiles.getState().profiles.find((p) => p.id === intent.profileId);
        editPlan(newInterviewPlan(intent.profileId ?? "", profile?.jobTitle ?? ""));
      }
    }
  } finally {
    setActiveSettingsTab(intent.target);
  }
}

/** Focuses the intent's field once it is on screen, trying on each frame for a while. */
function useFieldFocus(intent: PreparationIntent | null) {
  const tab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  const profileEdited = useStore(profileDrafts, (s) => s.editingId);
  const planEdited = useStore(interviews, (s) => s.editingPlanId);
  const focused = useRef<string | null>(null);
  useEffect(() => {
    if (!intent || focused.current === intent.id || tab !== intent.target) return;
    let tries = 0;
    let frame = 0;
    const look = () => {
      const field = document.querySelector<HTMLElement>(`[data-preparation-field="${intent.field}"]`);
      if (field) {
        focused.current = intent.id;
        field.focus();
        field.scrollIntoView({ block: "center" });
      } else if (++tries < focusTries) frame = requestAnimationFrame(look);
    };
    look();
    return () => cancelAnimationFrame(frame);
  }, [intent, tab, profileEdited, planEdited]);
}

export function PreparationBanner() {
  const t = useTranslator();
  const intent = useStore(preparationIntent, (s) => s.intent);
  const opened = useRef<string | null>(null);

  useEffect(() => followPreparationIntent(), []);
  useEffect(() => {
    if (!intent || opened.current === intent.id) return;
    opened.current = intent.id;
    openPreparationTarget(intent).catch(() => {});
  }, [intent]);
  useFieldFocus(intent);

  if (!intent) return null;
  const backToAnalysis = () => {
    if (intent.planId && intent.target === "profile") {
      setPreparationIntent({ ...intent, id: crypto.randomUUID(), target: "interviews", field: "analysis", createdAt: Date.now() });
      return;
    }
    clearPreparationIntent();
    setActiveSettingsTab("interviews");
  };
  const backToPreparation = () => {
    clearPreparationIntent();
    setActiveSettingsTab("workspace");
  };
  return (
    <StackedBanner
      className="preparation-banner"
      icon={<ClipboardList size={16} aria-hidden="true" />}
      title={t("Lengkapi data sebelum memulai sesi.")}
      actions={intent.returnToAnalysis ? (
        <button type="button" className="button button-secondary" onClick={backToAnalysis}>{t("Kembali ke analisis")}</button>
      ) : (
        <button type="button" className="button button-secondary" onClick={backToPreparation}>{t("Kembali ke persiapan")}</button>
      )}
    />
  );
}
