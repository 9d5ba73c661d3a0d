// The settings page.
import { History, ShieldCheck } from "lucide-react";
import { listenForPage } from "../../foundation/client/events";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { mount } from "../../foundation/mount";
import { loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { setActiveSettingsTab, uiPreferences } from "../../foundation/stores/ui-preferences";
import { useStore } from "../../foundation/store/use-store";
import { usePageBoot } from "../../foundation/use-page-boot";
import { ReminderBanner, StartupScreen } from "../../features/components";
import { listenForHistoryEvents } from "../../features/data-wipe/forget-local-data";
import { WipePanel } from "../../features/data-wipe/WipePanel";
import { loadAccount } from "../../features/stores";
import { BrandMark } from "../../shell/BrandMark";
import { HistoryView } from "./history/HistoryView";
import "./settings.css";

const boot = () => Promise.all([loadAssistantConfig(), loadAccount()]);

listenForPage("settings-page", (page) => setActiveSettingsTab(page));
listenForHistoryEvents();

// The screens built so far; the settings frame replaces this list with its tabs.
function SettingsScreen({ tab }: { tab: string }) {
  if (tab === "history") return <HistoryView />;
  if (tab === "privacy") return <WipePanel />;
  return null;
}

function SettingsPage() {
  const { ready, error, retry } = usePageBoot(boot);
  const { locale } = useLocale();
  const tab = useStore(uiPreferences, (s) => s.activeSettingsTab);
  if (!ready) return <StartupScreen error={error} onRetry={retry} />;
  const entries = [
    { id: "history", label: pick(locale, "Riwayat", "History"), Icon: History },
    { id: "privacy", label: pick(locale, "Privasi", "Privacy"), Icon: ShieldCheck },
  ];
  return (
    <div className="settings-shell">
      <nav className="settings-sidebar">
        <div className="settings-brand">
          <BrandMark size={28} />
          <span>Parlune</span>
        </div>
        {entries.map(({ id, label, Icon }) => (
          <button key={id} type="button" className="settings-nav-item" aria-current={tab === id ? "page" : undefined} onClick={() => setActiveSettingsTab(id)}>
            <Icon size={16} aria-hidden="true" /> {label}
          </button>
        ))}
      </nav>
      <main className="settings-main">
        <ReminderBanner />
        <div className="settings-content">
          <SettingsScreen tab={tab} />
        </div>
      </main>
    </div>
  );
}

mount(<SettingsPage />);
