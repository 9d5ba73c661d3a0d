// The workspace tab's strip of workflows, over the launcher; the launcher holds the interview focus.
import { useState } from "react";
import type { AssistantMode } from "../../../foundation/client/records";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { WorkflowPicker } from "../../../features/session-options/WorkflowPicker";

export function ModeStrip() {
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const sessionRuns = useStore(liveSession, sessionBusy);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState("");
  const choose = (next: AssistantMode) => {
    if (next === mode) return;
    setSaving(true);
    setError("");
    saveAssistantConfig({ mode: next }).catch((e: unknown) => setError(scrubbedErrorText(e))).finally(() => setSaving(false));
  };
  return (
    <div className="mode-strip">
      <WorkflowPicker mode={mode} disabled={sessionRuns || saving} includeInterviewFocus={false} onChange={choose} />
      {error && <p className="notice notice-error" role="alert">{error}</p>}
    </div>
  );
}
