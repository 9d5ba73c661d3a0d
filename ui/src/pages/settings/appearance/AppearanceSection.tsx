// The overlay's look and the capture protection of both windows.
import { useEffect, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { mainWindowPrivacy, setWindowMode } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { captureProtectionAvailable, noCaptureProtectionReason } from "../../../foundation/platform/platform-facts";
import { useStore } from "../../../foundation/store/use-store";
import { liveSession, setWindowModes } from "../../../foundation/stores/live-session";
import {
  setBgOpacity, setOverlayHeight, setOverlayWidth, setTextSize, uiPreferences,
} from "../../../foundation/stores/ui-preferences";
import { Switch } from "../../../foundation/components/Switch";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { PrivateCursorSwitch } from "../../../features/session-options/PrivateCursorSwitch";
import { SectionHeader, SectionNotice } from "../frame/SectionHeader";
import { resetOverlay } from "./reset-overlay";

function ProtectionSwitch({ title, hint, on, busy, error, onToggle }: {
  title: string; hint: string; on: boolean | null; busy: boolean; error: string; onToggle: () => void;
}) {
  const t = useTranslator();
  // Where the desktop cannot protect, the switch says so and stays off.
  const protectable = captureProtectionAvailable();
  const shown = protectable && on === true;
  return (
    <div className="setting-row">
      <div>
        <div className="setting-title">{t(title)} <span className={`state-pill tone-${shown ? "success" : "idle"}`}>{shown ? t("Aktif") : t("Nonaktif")}</span></div>
        <div className="setting-hint">{t(protectable ? hint : noCaptureProtectionReason)}</div>
        <SectionNotice error={error} />
      </div>
      <Switch aria-label={t(title)} checked={shown} disabled={!protectable || on === null || busy || !insideDesktop()} onChange={onToggle} />
    </div>
  );
}

function OverlayProtection() {
  const stealth = useStore(liveSession, (s) => s.isStealth);
  const { busy, error, run } = useBusyAction();
  const toggle = () => void run(async () => setWindowModes(await setWindowMode({ stealth: !stealth })));
  return <ProtectionSwitch title="Stealth overlay" hint="Sembunyikan overlay dari tangkapan layar." on={stealth} busy={busy} error={error} onToggle={toggle} />;
}

function MainWindowProtection() {
  const [on, setOn] = useState<boolean | null>(null);
  const { busy, error, run } = useBusyAction();
  const apply = (enabled: boolean | null) => void run(async () => setOn((await mainWindowPrivacy(enabled)) === true));
  useEffect(() => {
    if (insideDesktop()) apply(null);
  }, []);
  return (
    <ProtectionSwitch title="Stealth aplikasi utama" hint="Sembunyikan aplikasi utama dari tangkapan layar." on={on} busy={busy} error={error}
      onToggle={() => apply(!on)} />
  );
}

function Slider({ label, value, min, max, step, shown, onChange }: {
  label: string; value: number; min: number; max: number; step: number; shown: string; onChange: (value: number) => void;
}) {
  const t = useTranslator();
  return (
    <label className="slider-row">
      <span className="setting-title">{t(label)}</span>
      <input type="range" min={min} max={max} step={step} value={value} onChange={(e) => onChange(Number(e.target.value))} />
      <output>{shown}</output>
    </label>
  );
}

export function AppearanceSection() {
  const t = useTranslator();
  const prefs = useStore(uiPreferences, (s) => s);
  const [error, setError] = useState("");

  function changeOpacity(value: number): void {
    setBgOpacity(value);
    if (!insideDesktop()) return;
    setWindowMode({ bgOpacity: uiPreferences.getState().bgOpacity }).catch((e: unknown) => setError(scrubbedErrorText(e)));
  }

  function reset(): void {
    setError("");
    resetOverlay().catch((e: unknown) => setError(scrubbedErrorText(e)));
  }

  return (
    <section className="settings-section" data-guide="appearance">
      <SectionHeader title="Overlay & perlindungan" text="Atur tampilan dan jendela yang ingin disembunyikan." />
      <div className="panel">
        <OverlayProtection />
        <MainWindowProtection />
        <PrivateCursorSwitch />
      </div>
      <div className="panel">
        <h3>{t("Ukuran & tampilan")}</h3>
        <Slider label="Lebar" value={prefs.overlayWidth} min={480} max={1400} step={20} shown={`${prefs.overlayWidth} px`} onChange={setOverlayWidth} />
        <Slider label="Tinggi" value={prefs.overlayHeight} min={120} max={900} step={20} shown={`${prefs.overlayHeight} px`} onChange={setOverlayHeight} />
        <Slider label="Kepekatan latar" value={prefs.bgOpacity} min={0.4} max={0.95} step={0.05} shown={`${Math.round(prefs.bgOpacity * 100)}%`} onChange={changeOpacity} />
        <Slider label="Ukuran teks jawaban" value={prefs.textSize} min={14} max={28} step={1} shown={`${prefs.textSize} px`} onChange={setTextSize} />
        <SectionNotice error={error} />
        <button type="button" className="button button-secondary" onClick={reset}>{t("Reset posisi & ukuran")}</button>
        <details className="help-details">
          <summary>{t("Cara memindah dan mengubah ukuran")}</summary>
          <p>{t("Seret bilah atas untuk memindahkan overlay. Seret sudut kanan bawah untuk mengubah ukurannya.")}</p>
        </details>
      </div>
    </section>
  );
}
