// The overlay's toolbar: drag zone, indicators, session controls and the
// window's own buttons.
import {
  ArrowLeftToLine, EyeOff, GripVertical, LoaderCircle, MoreHorizontal, Pause, Play, ScanLine, Settings2, Shield, ShieldOff, Square, X,
} from "lucide-react";
import { useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { appExit, resetOverlayLayout, setOverlayDocked, setSessionPaused, showSettings, solveScreen } from "../../foundation/client/commands";
import { currentWindow } from "../../foundation/client/window";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useLocale } from "../../foundation/i18n/use-locale";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, isManagedAccess } from "../../foundation/stores/assistant-config";
import { liveSession, sessionFinalizing, setWindowModes } from "../../foundation/stores/live-session";
import {
  setIsCompactTicker, setOverlayDock, setOverlayHeight, setOverlayWidth, toggleCompactTicker, togglePanicMode, uiPreferences,
} from "../../foundation/stores/ui-preferences";
import { useEscapeLayer, usePanelPlacement } from "../../foundation/components";
import { startLiveSession } from "../../features/session-start/preflight";
import { account, preferences } from "../../foundation/stores";
import { HeaderPickers } from "./HeaderPickers";
import { PipelineIndicator } from "./PipelineIndicator";
import { run, showCommandFailure } from "./run-command";
import { pressSessionButton, sessionButton } from "./session-button";
import { pauseDisabled, srStatus } from "./status";

let docking = false;
export async function setDocked(docked: boolean): Promise<void> {
  if (docking || !insideDesktop()) return;
  docking = true;
  try {
    const result = await setOverlayDocked(docked);
    setOverlayDock(result?.docked === true, result?.leftEdge === true);
  } catch (failure) {
    showCommandFailure(failure);
  } finally {
    docking = false;
  }
}

export async function resetLayout(): Promise<void> {
  const mode = await resetOverlayLayout();
  setIsCompactTicker(false);
  setOverlayWidth(680);
  setOverlayHeight(360);
  setWindowModes(mode);
}

function MoreActions({ onClose }: { onClose: () => void }) {
  const t = useTranslator();
  const panel = useRef<HTMLDivElement>(null);
  usePanelPlacement(panel, true, "[data-more-actions]");
  const choose = (action: () => void) => () => {
    onClose();
    action();
  };
  return (
    <div ref={panel} className="overlay-panel more-actions" role="menu" aria-label={t("Tindakan lainnya")}>
      <button type="button" role="menuitem" onClick={choose(toggleCompactTicker)}>{t("Ringkas / perbesar")}</button>
      <button type="button" role="menuitem" onClick={choose(() => run(resetLayout))}>{t("Reset ukuran & posisi")}</button>
      <button type="button" role="menuitem" onClick={choose(() => run(() => showSettings()))}>{t("Aplikasi utama")}</button>
      <hr />
      <button type="button" role="menuitem" onClick={choose(() => run(appExit))}>{t("Keluar Parlune")}</button>
    </div>
  );
}

/** What the Screen Solve button does now, or null when it is absent. */
function useScreenSolve() {
  const config = useStore(assistantConfig, (s) => s.config);
  const signedIn = useStore(account, (s) => s.status?.signedIn === true);
  const hasKey = useStore(preferences, (s) => s.keys.some((k) => k.provider === "openAi" && k.hasKey));
  const managed = isManagedAccess(config);
  const available = managed ? signedIn : hasKey;
  return { present: config.mode === "interview" || config.mode === "technical", available, managed };
}

export function Toolbar({ quickSettingsOpen, onQuickSettings }: { quickSettingsOpen: boolean; onQuickSettings: () => void }) {
  const t = useTranslator();
  const { locale } = useLocale();
  const s = useStore(liveSession, (state) => state);
  const prefs = useStore(uiPreferences, (p) => p);
  const config = useStore(assistantConfig, (c) => c.config);
  const busy = useStore(sessionButton, (b) => b.busy);
  const screen = useScreenSolve();
  const [moreOpen, setMoreOpen] = useState(false);
  const moreButton = useRef<HTMLButtonElement>(null);
  const closeMore = () => {
    setMoreOpen(false);
    moreButton.current?.focus();
  };
  useEscapeLayer(moreOpen, "popover", closeMore);

  const running = s.state !== "Stopped";
  const finalizing = sessionFinalizing(s);
  const teleprompter = prefs.teleprompterConfig.enabled;
  const scrolling = teleprompter && prefs.teleprompterConfig.isAutoScroll;
  const playing = running || scrolling;
  const paused = s.metrics?.paused === true;
  const managed = isManagedAccess(config);

  const sessionLabel = teleprompter && !running ? (scrolling ? "Hentikan gulir teks" : "Putar teks") : playing ? "Hentikan sesi" : "Mulai sesi";
  const sessionHint = running
    ? config.mode === "meeting"
      ? "Hentikan sesi langsung. Untuk membuat ringkasan akhir, gunakan Akhiri & rangkum."
      : "Hentikan capture; ucapan dan jawaban yang belum selesai dibatalkan."
    : undefined;

  const pauseBlocked = pauseDisabled(s);
  const pauseHint = pauseBlocked && !finalizing
    ? "Tunggu antrean audio berkurang sebelum melanjutkan"
    : paused ? "Lanjutkan mendengarkan dalam sesi yang sama" : "Jeda audio | ucapan sebelumnya tetap diproses";

  const screenBusy = s.state === "Arming" || s.state === "Generating" || finalizing;
  const screenCase = !screen.available
    ? screen.managed
      ? { short: "Akun", label: "Periksa akses Screen Solve di Akun", hint: undefined, act: () => run(() => showSettings("account")) }
      : { short: "Hubungkan", label: "Hubungkan API untuk Screen Solve", hint: "Screen Solve memerlukan API utama", act: () => run(() => showSettings("providers")) }
    : running
      ? { short: "", label: "Screen Solve", hint: "Kirim gambar layar ke layanan AI", act: () => run(() => solveScreen()) }
      : { short: "Mulai", label: "Mulai sesi untuk Screen Solve", hint: "Mulai sesi, lalu kirim gambar dengan Screen Solve", act: () => run(startLiveSession) };

  const onDragStart = (event: React.MouseEvent) => {
    if (event.button !== 0 || event.detail !== 1 || !insideDesktop()) return;
    if ((event.target as HTMLElement).closest("button")) return;
    currentWindow().startDragging().catch(() => {});
  };

  const closeLabel = running || finalizing ? "Sembunyikan overlay (sesi tetap berjalan)" : "Tutup Parlune";
  const closeHint = running || finalizing
    ? "Sembunyikan overlay | sesi tetap berjalan. Untuk keluar penuh, buka Tindakan lainnya."
    : "Tutup aplikasi & hentikan semua proses";

  return (
    <header className="overlay-toolbar">
      <div
        className="overlay-drag"
        data-guide="overlay-drag"
        title={t("Geser untuk memindahkan | klik dua kali untuk reset")}
        onMouseDown={onDragStart}
        onDoubleClick={() => insideDesktop() && run(resetLayout)}
      >
        <GripVertical size={14} aria-hidden="true" />
        <span className="overlay-product">Parlune</span>
        <span className="sr-only" role="status">{t(srStatus(s, teleprompter))}</span>
        <span className={`stealth-indicator${s.isStealth ? " is-on" : ""}`}>
          {s.isStealth ? <Shield size={13} aria-hidden="true" /> : <ShieldOff size={13} aria-hidden="true" />}
          <span className="sr-only">Stealth {locale === "id-ID" ? (s.isStealth ? "aktif" : "nonaktif") : s.isStealth ? "on" : "off"}</span>
        </span>
        {s.isGhost && <span className="sr-only">Ghost</span>}
      </div>
      {!teleprompter && <PipelineIndicator />}
      {!prefs.isCompactTicker && <HeaderPickers />}
      <div className="overlay-toolbar-actions">
        {running && s.state !== "Arming" && !teleprompter && (
          <button
            type="button"
            className="icon-chip"
            aria-label={t(paused ? "Lanjutkan audio" : "Jeda audio")}
            title={t(pauseHint)}
            disabled={pauseBlocked}
            onClick={() => run(() => setSessionPaused(!paused))}
          >
            {paused ? <Play size={14} aria-hidden="true" /> : <Pause size={14} aria-hidden="true" />}
          </button>
        )}
        <button
          type="button"
          className={`overlay-start${playing ? " is-playing" : ""}`}
          data-guide="overlay-play"
          aria-label={t(sessionLabel)}
          title={sessionHint ? t(sessionHint) : t(sessionLabel)}
          disabled={busy || s.state === "Arming" || finalizing}
          onClick={() => void pressSessionButton()}
        >
          {busy ? <LoaderCircle size={14} className="pipeline-spinner" aria-hidden="true" /> : playing ? <Square size={13} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
          <span className="overlay-start-label">{t(sessionLabel)}</span>
        </button>
        {!teleprompter && screen.present && (
          <button type="button" className="icon-chip" data-guide="overlay-screen" aria-label={t(screenCase.label)} title={t(screenCase.hint ?? screenCase.label)} disabled={screenBusy} onClick={screenCase.act}>
            <ScanLine size={14} aria-hidden="true" />
            {screenCase.short && <span>{t(screenCase.short)}</span>}
          </button>
        )}
        <button type="button" className={`icon-chip${prefs.panicMode ? " is-active" : ""}`} aria-label={t("Sembunyikan teks")} aria-pressed={prefs.panicMode} onClick={togglePanicMode}>
          <EyeOff size={14} aria-hidden="true" />
        </button>
        <button
          type="button"
          className={`icon-chip${quickSettingsOpen ? " is-active" : ""}`}
          data-guide="overlay-settings"
          data-quick-settings
          aria-label={t("Pengaturan cepat overlay")}
          aria-expanded={quickSettingsOpen}
          title={t("Pengaturan overlay")}
          onClick={onQuickSettings}
        >
          <Settings2 size={14} aria-hidden="true" />
        </button>
        <button ref={moreButton} type="button" className="icon-chip" data-more-actions aria-label={t("Tindakan lainnya")} aria-expanded={moreOpen} onClick={() => setMoreOpen((o) => !o)}>
          <MoreHorizontal size={14} aria-hidden="true" />
        </button>
        <button type="button" className="icon-chip" data-guide="overlay-dock" aria-label={t("Ciutkan ke tepi layar")} title={t("Ciutkan | sesi tetap berjalan")} onClick={() => void setDocked(true)}>
          <ArrowLeftToLine size={14} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-chip"
          aria-label={t(closeLabel)}
          title={t(closeHint)}
          onClick={() => (running || finalizing ? void setDocked(true) : run(appExit))}
        >
          <X size={14} aria-hidden="true" />
        </button>
        {!managed && s.activeModel !== "" && (
          <span className="sr-only">
            {t("Mesin online")}{s.lastTtftMs !== null ? ` | ${s.lastTtftMs} ms` : ""}
          </span>
        )}
        {!managed && s.switchedProvider && <span className="chip is-static" title={s.switchedProvider.reason}>{t("Model alternatif")}</span>}
      </div>
      {moreOpen && <MoreActionsLayer onClose={() => setMoreOpen(false)} />}
    </header>
  );
}

function MoreActionsLayer({ onClose }: { onClose: () => void }) {
  const layer = useRef<HTMLDivElement>(null);
  return (
    <div
      ref={layer}
      className="overlay-menu-layer"
      onPointerDown={(e) => {
        if (e.target === layer.current) onClose();
      }}
    >
      <MoreActions onClose={onClose} />
    </div>
  );
}

export const openQuickSettings = () => {
  const prefs = uiPreferences.getState();
  setIsCompactTicker(false);
  if (prefs.overlayHeight < 320) setOverlayHeight(360);
};
