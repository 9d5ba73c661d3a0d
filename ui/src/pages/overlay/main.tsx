// The overlay page.
import { mount } from "../../foundation/mount";
import { loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { useStore } from "../../foundation/store/use-store";
import { usePageBoot } from "../../foundation/use-page-boot";
import { ReminderBanner, StartupScreen } from "../../features/components";
import { listenForHistoryEvents } from "../../features/data-wipe/forget-local-data";
import { loadAccount } from "../../features/stores";
import type { CSSProperties } from "react";
import "./overlay.css";

const boot = () => Promise.all([loadAssistantConfig(), loadAccount()]);

listenForHistoryEvents();

function OverlayPage() {
  const { ready, error, retry } = usePageBoot(boot);
  const opacity = useStore(uiPreferences, (s) => s.bgOpacity);
  if (!ready) return <StartupScreen error={error} onRetry={retry} />;
  return (
    <div className="overlay-root" style={{ "--bg-alpha": opacity } as CSSProperties}>
      <div className="overlay-surface">
        <header className="overlay-toolbar">
          <span className="overlay-product">Parlune</span>
        </header>
        <ReminderBanner />
      </div>
    </div>
  );
}

mount(<OverlayPage />);
