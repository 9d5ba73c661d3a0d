// The settings page.
import { mount } from "../../foundation/mount";
import { loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { usePageBoot } from "../../foundation/use-page-boot";
import { ReminderBanner, StartupScreen } from "../../features/components";
import { loadAccount } from "../../features/stores";
import { BrandMark } from "../../shell/BrandMark";
import "./settings.css";

const boot = () => Promise.all([loadAssistantConfig(), loadAccount()]);

function SettingsPage() {
  const { ready, error, retry } = usePageBoot(boot);
  if (!ready) return <StartupScreen error={error} onRetry={retry} />;
  return (
    <div className="settings-shell">
      <nav className="settings-sidebar">
        <div className="settings-brand">
          <BrandMark size={28} />
          <span>Parlune</span>
        </div>
      </nav>
      <main className="settings-main">
        <ReminderBanner />
        <div className="settings-content" />
      </main>
    </div>
  );
}

mount(<SettingsPage />);
