// The sidebar: brand, collapse toggle, the main tabs and the settings and guide tools.
import { Compass, PanelLeftClose, PanelLeftOpen, Settings, Video } from "lucide-react";
import { useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import type { AssistantConfig } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { readJson, writeJson } from "../../../foundation/storage";
import { setActiveSettingsTab } from "../../../foundation/stores/ui-preferences";
import { BrandMark } from "../../../shell/BrandMark";
import { CommunityLinks } from "../../../features/support/CommunityLinks";
import { offeredTabs, settingsToolTarget, tabOffered } from "./navigation";
import { isSettingsSection } from "./tabs";
import { AccountMenu } from "../account/AccountMenu";

export const sidebarCollapsedKey = "parlune_sidebar_collapsed";

export function Sidebar({ active, lastSection, config }: { active: string; lastSection: string; config: AssistantConfig }) {
  const t = useTranslator();
  const [collapsed, setCollapsed] = useState(() => readJson(sidebarCollapsedKey) === true);
  const toggleLabel = collapsed ? t("Perluas sidebar") : t("Ciutkan sidebar");
  const settingsTarget = settingsToolTarget(lastSection, config);

  function toggle(): void {
    writeJson(sidebarCollapsedKey, !collapsed);
    setCollapsed(!collapsed);
  }

  const current = (id: string) => id === active || (id === "profile" && active === "teleprompter");
  const named = (label: string) => (collapsed ? { "aria-label": label, title: label } : {});

  return (
    <nav className={`settings-sidebar${collapsed ? " is-collapsed" : ""}`} aria-label="Parlune">
      <div className="settings-brand">
        <BrandMark size={28} />
        {!collapsed && <span>Parlune</span>}
        <button type="button" className="icon-button sidebar-toggle" aria-label={toggleLabel} title={toggleLabel} onClick={toggle}>
          {collapsed ? <PanelLeftOpen size={16} aria-hidden="true" /> : <PanelLeftClose size={16} aria-hidden="true" />}
        </button>
      </div>
      <div className="settings-nav" role="group" aria-label={t("Navigasi utama")}>
        {offeredTabs("main", config).map(({ id, label, icon: Icon }) => (
          <button key={id} type="button" className="settings-nav-item" data-tab={id} aria-current={current(id) ? "page" : undefined}
            {...named(t(label))} onClick={() => setActiveSettingsTab(id)}>
            {Icon && <Icon size={17} aria-hidden="true" />}
            {!collapsed && <span>{t(label)}</span>}
            {id === "practice" && <span className="nav-badge">{insideDesktop() ? "Beta" : t("Segera")}</span>}
          </button>
        ))}
      </div>
      <div className="sidebar-bottom">
        <CommunityLinks collapsed={collapsed} />
        <div className="settings-tools" role="group" aria-label={t("Pengaturan dan panduan")}>
          {settingsTarget && (
            <button type="button" className="icon-button" aria-label={t("Pengaturan")} title={t("Pengaturan")}
              aria-current={isSettingsSection(active) ? "page" : undefined} onClick={() => setActiveSettingsTab(settingsTarget)}>
              <Settings size={17} aria-hidden="true" />
            </button>
          )}
          {tabOffered("guide", config) && (
            <button type="button" className="icon-button" data-guide="nav-guide" aria-label={t("Mulai panduan")} title={t("Mulai panduan")}
              aria-current={active === "guide" ? "page" : undefined} onClick={() => setActiveSettingsTab("guide")}>
              <Compass size={17} aria-hidden="true" />
            </button>
          )}
          {tabOffered("tutorials", config) && (
            <button type="button" className="icon-button" aria-label={t("Video tutorial")} title={t("Video tutorial")}
              aria-current={active === "tutorials" ? "page" : undefined} onClick={() => setActiveSettingsTab("tutorials")}>
              <Video size={17} aria-hidden="true" />
            </button>
          )}
        </div>
        <AccountMenu />
      </div>
    </nav>
  );
}
