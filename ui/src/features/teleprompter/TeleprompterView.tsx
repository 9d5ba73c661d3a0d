// The overlay's reading area in the teleprompter mode: the selected script in
// sections, searched, printed in STAR cards or bionic print, scrolled by time
// or following the reader's voice.
import { AlignCenter, Bold, Mic, Pause, Play, RotateCcw, Search, X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { showSettings } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig, saveAssistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, setGenerationError } from "../../foundation/stores/live-session";
import { setTeleprompterConfig, uiPreferences } from "../../foundation/stores/ui-preferences";
import { matchPosition, paragraphAt, scriptWords, tokenize } from "./matcher";
import { scriptStore } from "./script-store";
import { allSections, parseSections, shownParagraphs } from "./sections";
import { ScriptParagraph } from "./ScriptText";
import { useTimeScroll } from "./use-time-scroll";
import { useViewKeys } from "./view-keys";
import { startVoiceFollow, type VoiceStatus } from "./voice-follow";
import "./teleprompter.css";

const minFollowWords = 3;
const prefersReducedMotion = () =>
  typeof window.matchMedia === "function" && window.matchMedia("(prefers-reduced-motion: reduce)").matches;

/** The view, rebuilt whenever the selected script or the profile changes. */
export function TeleprompterView() {
  const profileId = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const selected = useStore(scriptStore, (s) => s.scripts.find((script) => script.selected)?.id);
  return <ViewBody key={selected ?? profileId} profileId={profileId} />;
}

function useViewportHeight(scroller: React.RefObject<HTMLElement | null>): number {
  const [height, setHeight] = useState(0);
  useEffect(() => {
    const element = scroller.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setHeight(element.clientHeight));
    observer.observe(element);
    setHeight(element.clientHeight);
    return () => observer.disconnect();
  }, [scroller]);
  return height;
}

function ViewBody({ profileId }: { profileId: string }) {
  const t = useTranslator();
  const config = useStore(uiPreferences, (p) => p.teleprompterConfig);
  const docked = useStore(uiPreferences, (p) => p.isOverlayDocked);
  const compact = useStore(uiPreferences, (p) => p.isCompactTicker);
  const concealed = useStore(uiPreferences, (p) => p.panicMode);
  const temporaryInteractive = useStore(uiPreferences, (p) => p.isTemporaryInteractive);
  const ghost = useStore(liveSession, (s) => s.isGhost);
  const sessionStopped = useStore(liveSession, (s) => s.state === "Stopped");
  const takesClicks = !ghost || temporaryInteractive;

  const [searchOpen, setSearchOpen] = useState(false);
  const [search, setSearch] = useState("");
  const [section, setSection] = useState(allSections);
  const [progress, setProgress] = useState(0);
  const [voiceOn, setVoiceOn] = useState(false);
  const [voiceStatus, setVoiceStatus] = useState<VoiceStatus>("idle");
  const [voiceError, setVoiceError] = useState("");
  const [paragraph, setParagraph] = useState(0);
  const position = useRef(0);
  const scroller = useRef<HTMLDivElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  const viewport = useViewportHeight(scroller);

  const text = config.text;
  const blank = text.trim() === "";
  const teleprompterMode = config.mode === "teleprompter";
  const playing = config.isAutoScroll;
  const sections = useMemo(() => parseSections(text), [text]);
  const shown = useMemo(() => shownParagraphs(text, sections, section, search), [text, sections, section, search]);
  // Tokenised once per change of the shown paragraphs, not per message.
  const words = useMemo(() => scriptWords(shown), [shown]);
  const canPlay = teleprompterMode && !blank && profileId !== "";
  const voiceActive = voiceOn && insideDesktop() && sessionStopped && !docked && !compact && !concealed && playing &&
    teleprompterMode && words.tokens.length >= minFollowWords;

  const setPlaying = (on: boolean) => setTeleprompterConfig({ isAutoScroll: on });
  const timeScroll = useTimeScroll(scroller, playing && teleprompterMode && !blank && !voiceOn, config.scrollSpeed,
    () => setPlaying(false), setProgress);

  const restart = () => {
    position.current = 0;
    setParagraph(0);
    setProgress(0);
    timeScroll.reset();
  };
  // Any change of text, mode, section or search goes back to the top.
  useEffect(() => {
    timeScroll.reset();
    setProgress(0);
  }, [text, config.mode, section, search]);

  const paragraphRefs = useRef<(HTMLDivElement | null)[]>([]);
  const bringIntoPlace = (index: number) => {
    const element = scroller.current;
    const target = paragraphRefs.current[index];
    if (!element || !target) return;
    const top = target.offsetTop - element.clientHeight / 4;
    element.scrollTo({ top, behavior: prefersReducedMotion() ? "auto" : "smooth" });
  };

  // One job per activation and per set of shown paragraphs.
  const wordsRef = useRef(words);
  wordsRef.current = words;
  useEffect(() => {
    if (!voiceActive) return;
    return startVoiceFollow({
      status: setVoiceStatus,
      heard: (heard) => {
        const { tokens, starts } = wordsRef.current;
        const next = matchPosition(tokens, tokenize(heard), position.current);
        if (next <= position.current) return;
        position.current = next;
        const index = paragraphAt(starts, next);
        setParagraph(index);
        bringIntoPlace(index);
        if (next >= tokens.length) setPlaying(false);
      },
      ended: (error) => {
        setVoiceStatus("idle");
        setVoiceError(error);
        setPlaying(false);
      },
    });
  }, [voiceActive, shown]);
  // Leaving the active state ends playing.
  const wasActive = useRef(false);
  useEffect(() => {
    if (wasActive.current && !voiceActive) {
      setVoiceStatus("idle");
      if (uiPreferences.getState().teleprompterConfig.isAutoScroll) setPlaying(false);
    }
    wasActive.current = voiceActive;
  }, [voiceActive]);

  const toggleVoice = () => {
    setPlaying(false);
    const on = !voiceOn;
    setVoiceOn(on);
    setVoiceError("");
    setVoiceStatus("idle");
    restart();
    if (on) requestAnimationFrame(() => bringIntoPlace(0));
  };
  const chooseSection = (title: string) => {
    setSection(title);
    restart();
  };
  const changeSpeed = (step: number) => setTeleprompterConfig({ scrollSpeed: Math.min(5, Math.max(1, config.scrollSpeed + step)) });
  const leaveTeleprompter = () => {
    saveAssistantConfig({ mode: "interview" }).catch((failure) => setGenerationError(scrubbedErrorText(failure)));
  };
  const manageScripts = () => {
    showSettings("teleprompter").catch((failure) => setGenerationError(scrubbedErrorText(failure)));
  };

  useViewKeys(takesClicks, (event) => {
    if (event.key === " " && canPlay) {
      event.preventDefault();
      if (!event.repeat) setPlaying(!playing);
    } else if ((event.key === "ArrowUp" || event.key === "ArrowDown") && teleprompterMode && !voiceOn) {
      event.preventDefault();
      changeSpeed(event.key === "ArrowUp" ? 1 : -1);
    } else if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "f") {
      event.preventDefault();
      setSearchOpen(!searchOpen);
    }
  });
  useEffect(() => {
    if (searchOpen) searchField.current?.focus();
  }, [searchOpen]);

  const padding = teleprompterMode && !blank ? viewport : 16;
  const statusText = voiceError || (voiceActive ? (voiceStatus === "listening" ? t("Mikrofon mendengarkan di perangkat") : t("Menyiapkan model lokal…")) : "");

  return (
    <div className="teleprompter-view">
      {teleprompterMode && (
        <div className="teleprompter-progress" role="progressbar" aria-valuenow={progress} aria-valuemin={0} aria-valuemax={100}>
          <span style={{ width: `${progress}%` }} />
        </div>
      )}
      <header className="teleprompter-header">
        <span className="teleprompter-badge">{teleprompterMode ? t("Teleprompter Aktif") : t("Catatan Mandiri")}</span>
        {takesClicks && (
          <div className="teleprompter-tools">
            <button type="button" className="chip" title={t("Ganti antara mode auto-scroll teleprompter atau catatan statis")}
              onClick={() => setTeleprompterConfig({ mode: teleprompterMode ? "notes" : "teleprompter", isAutoScroll: false })}>
              {teleprompterMode ? t("Ubah ke Catatan Biasa") : t("Ubah ke Teleprompter")}
            </button>
            <button type="button" className="icon-button" aria-pressed={searchOpen} title={t("Cari kata kunci di catatan (Ctrl+F)")}
              aria-label={t("Cari kata kunci di catatan (Ctrl+F)")} onClick={() => setSearchOpen(!searchOpen)}>
              <Search size={14} aria-hidden="true" />
            </button>
            <button type="button" className="icon-button" aria-pressed={config.bionicReading}
              title={config.bionicReading ? t("Bionic Reading Aktif (Klik untuk non-aktif)") : t("Aktifkan Bionic Reading untuk membaca kilat")}
              aria-label={config.bionicReading ? t("Bionic Reading Aktif (Klik untuk non-aktif)") : t("Aktifkan Bionic Reading untuk membaca kilat")}
              onClick={() => setTeleprompterConfig({ bionicReading: !config.bionicReading })}>
              <Bold size={14} aria-hidden="true" />
            </button>
            <button type="button" className="icon-button" aria-pressed={config.eyelineCentered}
              title={t("Kunci Kolom Baca di Tengah (Sejajar Kamera Laptop)")} aria-label={t("Kunci Kolom Baca di Tengah (Sejajar Kamera Laptop)")}
              onClick={() => setTeleprompterConfig({ eyelineCentered: !config.eyelineCentered })}>
              <AlignCenter size={14} aria-hidden="true" />
            </button>
            {teleprompterMode && insideDesktop() && (
              <button type="button" className="chip" aria-pressed={voiceOn} title={t("Ikuti naskah dengan mikrofon dan model lokal")}
                disabled={!sessionStopped || words.tokens.length < minFollowWords} onClick={toggleVoice}>
                <Mic size={13} aria-hidden="true" /> {t("Ikuti suara")}
              </button>
            )}
            {teleprompterMode && (
              <>
                <button type="button" className="chip" disabled={!canPlay} title={t("Spasi atau klik untuk Putar / Jeda auto-scroll")} onClick={() => setPlaying(!playing)}>
                  {playing ? <Pause size={13} aria-hidden="true" /> : <Play size={13} aria-hidden="true" />} {playing ? t("Jeda") : t("Gulir")}
                </button>
                {!voiceOn && (
                  <button type="button" className="chip" title={t("Klik untuk ubah kecepatan auto-scroll (atau panah Atas/Bawah)")}
                    onClick={() => setTeleprompterConfig({ scrollSpeed: (config.scrollSpeed % 5) + 1 })}>
                    {config.scrollSpeed}x
                  </button>
                )}
                <button type="button" className="icon-button" title={t("Kembali ke awal teks")} aria-label={t("Kembali ke awal teks")} onClick={restart}>
                  <RotateCcw size={14} aria-hidden="true" />
                </button>
              </>
            )}
            <button type="button" className="chip" title={t("Perkecil huruf")} aria-label={t("Perkecil huruf")}
              onClick={() => setTeleprompterConfig({ fontSize: Math.max(14, config.fontSize - 2) })}>A-</button>
            <button type="button" className="chip" title={t("Perbesar huruf")} aria-label={t("Perbesar huruf")}
              onClick={() => setTeleprompterConfig({ fontSize: Math.min(32, config.fontSize + 2) })}>A+</button>
            <button type="button" className="chip" title={t("Beralih ke mode AI Assistant biasa")} onClick={leaveTeleprompter}>AI</button>
          </div>
        )}
      </header>
      {searchOpen && (
        <div className="teleprompter-search">
          <input ref={searchField} value={search} placeholder={t("Cari topik atau kata kunci (misal: STAR, latensi, gaji)...")}
            onChange={(event) => setSearch(event.target.value)} />
          <button type="button" className="icon-button" title={t("Hapus pencarian")} aria-label={t("Hapus pencarian")} onClick={() => setSearch("")}>
            <X size={14} aria-hidden="true" />
          </button>
        </div>
      )}
      {sections.length >= 2 && (
        <div className="teleprompter-sections">
          {[allSections, ...sections.map((s) => s.title)].map((title) => (
            <button key={title} type="button" className={`chip${title === section ? " active" : ""}`} onClick={() => chooseSection(title)}>
              {title === allSections ? t(allSections) : title === "Pengantar" ? t("Pengantar") : title}
            </button>
          ))}
        </div>
      )}
      {voiceOn && statusText !== "" && (
        <p className="teleprompter-voice-status" role={voiceError ? "alert" : "status"}>{statusText}</p>
      )}
      <div ref={scroller} className="teleprompter-scroll">
        {shown.length === 0 ? (
          <div className="teleprompter-empty">
            {search.trim() !== "" && !blank ? (
              <p>{t("Tidak ada catatan yang cocok dengan")} “{search}”</p>
            ) : (
              <>
                <p>{t("Belum ada teks naskah / catatan.")}</p>
                <p>{t("Pilih profil lalu pilih naskah tersimpan di menu Naskah.")}</p>
                {takesClicks && <button type="button" className="chip" onClick={manageScripts}>{t("Kelola naskah")}</button>}
              </>
            )}
          </div>
        ) : (
          <div className={`teleprompter-text${config.eyelineCentered ? " eyeline" : ""}`}
            style={{ fontSize: `${config.fontSize}px`, paddingTop: padding, paddingBottom: padding } as CSSProperties}>
            {shown.map((block, index) => (
              <div key={index} ref={(element) => { paragraphRefs.current[index] = element; }}
                className={`teleprompter-paragraph${voiceOn && index === paragraph ? " is-current" : ""}`}>
                <ScriptParagraph text={block} search={search} bionic={config.bionicReading} />
              </div>
            ))}
          </div>
        )}
      </div>
    </div>
  );
}
