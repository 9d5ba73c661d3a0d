// The workflow buttons, and for a workflow with several modes a second row to pick one.
import type { AssistantMode } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { guideFocus } from "../../foundation/stores/guide-focus";
import { modeEntry } from "./modes";
import { modeForWorkflow, workflowOf, workflows } from "./workflows";

const shortModeLabels: Partial<Record<AssistantMode, string>> = { interview: "Umum", technical: "Teknis" };

export function WorkflowPicker({ mode, disabled, includeInterviewFocus = true, onChange }: {
  mode: AssistantMode; disabled: boolean; includeInterviewFocus?: boolean; onChange: (mode: AssistantMode) => void;
}) {
  const t = useTranslator();
  const guided = useStore(guideFocus, (s) => s.mode);
  const current = workflowOf(mode);
  const shown = workflowOf(guided ?? mode);
  const second = shown.modes.length > 1 && (shown.id !== "interview" || includeInterviewFocus);
  const interview = shown.id === "interview";
  return (
    <div className="workflow-picker" data-guide="features">
      <div className="quick-row" role="group" aria-label={t("Pilih fitur")}>
        <span>{t("Pilih fitur")}</span>
        <span className="quick-presets">
          {workflows.map((w) => (
            <button key={w.id} type="button" className={`chip${w === current ? " is-active" : ""}`} aria-pressed={w === current}
              disabled={disabled} title={t(disabled ? "Akhiri sesi untuk mengganti fitur" : w.description)}
              data-guide={w.id === "conversation" ? undefined : `feature-${w.modes[0]}`}
              onClick={() => onChange(modeForWorkflow(w, mode))}>
              {t(w.label)}
            </button>
          ))}
        </span>
      </div>
      {second && (
        <div className="quick-row" role="group" aria-label={t(interview ? "Fokus interview" : "Template percakapan")}>
          <span>{interview ? t("Fokus") : "Template"}</span>
          <span className="quick-presets">
            {shown.modes.map((m) => (
              <button key={m} type="button" className={`chip${m === mode ? " is-active" : ""}`} aria-pressed={m === mode}
                disabled={disabled} title={t(modeEntry(m).detail)} data-guide={m === "interview" ? undefined : `feature-${m}`}
                onClick={() => onChange(m)}>
                {t(shortModeLabels[m] ?? modeEntry(m).label)}
              </button>
            ))}
          </span>
        </div>
      )}
    </div>
  );
}
