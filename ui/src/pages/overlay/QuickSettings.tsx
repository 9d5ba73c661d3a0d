// The overlay's quick settings: its look and its window modes, the session's
// options and, with the teleprompter on, its script and scrolling, without
// opening the settings window.
import { X } from "lucide-react";
import { useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { setWindowMode, type WindowModePatch } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { captureProtectionAvailable, noCaptureProtectionReason } from "../../foundation/platform/platform-facts";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, setWindowModes } from "../../foundation/stores/live-session";
import {
  setBgOpacity, setOverlayHeight, setOverlayWidth, setTeleprompterConfig, setTextSize, uiPreferences,
} from "../../foundation/stores/ui-preferences";
import { Switch, useEscapeLayer, usePanelPlacement } from "../../foundation/components";
import { AssistantControls } from "../../features/session-panels/AssistantControls";
import { AudioPanel } from "../../features/session-panels/AudioPanel";
import { InterviewPlanPicker } from "../../features/session-panels/InterviewPlanPicker";
import { SessionPresets } from "../../features/session-panels/SessionPresets";
import { TranscriptionPanel } from "../../features/session-panels/TranscriptionPanel";
import { UsagePanel } from "../../features/session-panels/UsagePanel";
import { PrivateCursorSwitch } from "../../features/session-options/PrivateCursorSwitch";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { ScriptPicker } from "../../features/teleprompter/ScriptPicker";
import { TeleprompterQuickControls } from "../../features/teleprompter/TeleprompterQuickControls";
import { run } from "./run-command";
import { resetLayout } from "./Toolbar";

export const transparencyRange = { min: 5, max: 60 } as const;
export const quickSettingsTabs = [
  { id: "display", label: "Tampilan" },
  { id: "session", label: "Sesi" },
  { id: "audio", label: "Audio" },
  { id: "usage", label: "Pemakaian" },
] as const;
type QuickSettingsTab = (typeof quickSettingsTabs)[number]["id"];

export const windowPresets = [
  { label: "Kecil", width: 520, height: 280 },
  { label: "Standar", width: 680, height: 360 },
  { label: "Besar", width: 840, height: 480 },
] as const;

/** The slider's percentage for an opacity, and back. */
export const transparencyOf = (bgOpacity: number) => Math.round((1 - bgOpacity) * 100);
export const opacityOf = (transparency: number) => 1 - transparency / 100;

/** Sends one window-mode key and stores the modes the core answers with. */
export function changeWindowMode(patch: WindowModePatch): void {
  if (!insideDesktop()) return;
  run(async () => setWindowModes(await setWindowMode(patch)));
}

export function setTransparency(value: number): void {
  const opacity = opacityOf(Math.min(transparencyRange.max, Math.max(transparencyRange.min, value)));
  setBgOpacity(opacity);
  if (insideDesktop()) run(() => setWindowMode({ bgOpacity: opacity }));
}

export function QuickSettings({ onClose }: { onClose: () => void }) {
  const t = useTranslator();
  const prefs = useStore(uiPreferences, (p) => p);
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const protectable = captureProtectionAvailable();
  const ghost = useStore(liveSession, (s) => s.isGhost);
  const { locale } = useLocale();
  const managed = useStore(assistantConfig, (s) => isManagedAccess(s.config));
  const mode = useStore(assistantConfig, (s) => s.config.mode);
  const [tab, setTab] = useState<QuickSettingsTab>("display");
  const panel = useRef<HTMLDivElement>(null);
  useEscapeLayer(true, "popover", onClose);
  usePanelPlacement(panel, true, "[data-quick-settings]");
  const teleprompterText = prefs.teleprompterConfig.enabled;
  const size = teleprompterText
    ? { value: prefs.teleprompterConfig.fontSize, min: 16, max: 36, set: (v: number) => setTeleprompterConfig({ fontSize: v }) }
    : { value: prefs.textSize, min: 14, max: 28, set: setTextSize };
  const transparency = transparencyOf(prefs.bgOpacity);

  return (
    <div ref={panel} className="overlay-panel quick-settings" role="dialog" aria-label={t("Pengaturan cepat overlay")}>
      <header className="quick-settings-header">
        <strong>{t("Pengaturan cepat")}</strong>
        <button type="button" className="icon-chip" aria-label={t("Tutup pengaturan")} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      <div className="quick-settings-tabs" role="tablist">
        {quickSettingsTabs.map((entry) => (
          <button key={entry.id} type="button" role="tab" className={`chip${tab === entry.id ? " is-active" : ""}`}
            aria-selected={tab === entry.id} onClick={() => setTab(entry.id)}>
            {t(entry.label)}
          </button>
        ))}
      </div>
      {tab === "session" && (
        <div className="quick-settings-body" role="tabpanel" aria-label={t("Sesi")}>
          <AssistantControls compact advancedOnly />
          {(mode === "interview" || mode === "technical") && (
            <details className="session-references-box">
              <summary>{pick(locale, "Rencana interview", "Interview plan")}</summary>
              <InterviewPlanPicker compact />
            </details>
          )}
          <details className="session-references-box">
            <summary>{t("Preset sesi")}</summary>
            <SessionPresets compact />
          </details>
          {teleprompterText && (
            <>
              <ScriptPicker />
              <TeleprompterQuickControls />
            </>
          )}
        </div>
      )}
      {tab === "audio" && (
        <div className="quick-settings-body" role="tabpanel" aria-label="Audio">
          <AudioPanel compact />
          {!managed && <TranscriptionPanel />}
        </div>
      )}
      {tab === "usage" && (
        <div className="quick-settings-body" role="tabpanel" aria-label={t("Pemakaian")}>
          <UsagePanel />
        </div>
      )}
      {tab === "display" && <div className="quick-settings-body" role="tabpanel" aria-label={t("Tampilan")}>
        <label className="quick-row">
          <span>{t("Transparansi")}</span>
          <input
            type="range"
            min={transparencyRange.min}
            max={transparencyRange.max}
            value={transparency}
            onChange={(e) => setTransparency(Number(e.target.value))}
          />
          <span className="quick-value">{transparency}%</span>
        </label>
        <label className="quick-row">
          <span>{t("Ukuran teks")}</span>
          <input type="range" min={size.min} max={size.max} value={size.value} onChange={(e) => size.set(Number(e.target.value))} />
          <span className="quick-value">{size.value}px</span>
        </label>
        <div className="quick-row">
          <span>{t("Ukuran jendela")}</span>
          <span className="quick-presets">
            {windowPresets.map((preset) => (
              <button
                key={preset.label}
                type="button"
                className={`chip${prefs.overlayWidth === preset.width ? " is-active" : ""}`}
                aria-pressed={prefs.overlayWidth === preset.width}
                onClick={() => {
                  setOverlayWidth(preset.width);
                  setOverlayHeight(preset.height);
                }}
              >
                {t(preset.label)}
              </button>
            ))}
          </span>
        </div>
        <div className="quick-row" title={t(protectable ? "Sembunyikan overlay dari tangkapan layar" : noCaptureProtectionReason)}>
          <span className="quick-row-text">Stealth <span className="answer-hint">{protectable ? t(stealth ? "Aktif" : "Nonaktif") : t(noCaptureProtectionReason)}</span></span>
          <Switch aria-label="Stealth" checked={stealth && protectable} disabled={!protectable}
            onChange={(e) => changeWindowMode({ stealth: e.target.checked })} />
        </div>
        <PrivateCursorSwitch />
        <div className="quick-row" title={t("Klik overlay diteruskan ke jendela di bawahnya")}>
          <span>{t("Klik tembus")}</span>
          <Switch aria-label={t("Klik tembus")} checked={ghost} onChange={(e) => changeWindowMode({ clickThrough: e.target.checked })} />
        </div>
        <button
          type="button"
          className="chip"
          onClick={() => {
            onClose();
            run(resetLayout);
          }}
        >
          {t("Reset ukuran & posisi")}
        </button>
      </div>}
    </div>
  );
}
