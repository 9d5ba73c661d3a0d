// The workspace tab's strip of workflows, over the launcher; the launcher holds the interview focus.
import type { AssistantMode } from "../../../foundation/client/records";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { WorkflowPicker } from "../../../features/session-options/WorkflowPicker";
import { Notice } from "../../../foundation/controls/notice/Notice";

export function ModeStrip() {
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const sessionRuns = useStore(liveSession, sessionBusy);
  const { busy: saving, error, run } = useBusyAction();
  const choose = (next: AssistantMode) => {
    if (next !== mode) void run(() => saveAssistantConfig({ mode: next }));
  };
  return (
    <div className="mode-strip">
      <WorkflowPicker mode={mode} disabled={sessionRuns || saving} includeInterviewFocus={false} onChange={choose} />
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
    </div>
  );
}
