// The audio section: the devices the session listens to, and how its speech
// becomes text. The panels are the overlay's own.
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../../foundation/stores/assistant-config";
import { AudioPanel } from "../../../features/session-panels/AudioPanel";
import { TranscriptionPanel } from "../../../features/session-panels/TranscriptionPanel";
import { SectionHeader } from "../frame/SectionHeader";

export function AudioSection() {
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  return (
    <section className="settings-section">
      <SectionHeader title="Audio" />
      <div className="panel">
        <AudioPanel />
      </div>
      {!managed && (
        <div className="panel">
          <TranscriptionPanel />
        </div>
      )}
    </section>
  );
}
