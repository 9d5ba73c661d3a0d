// The reading copy in place of the answer area: played at once at speed 2,
// with back, play, restart and a speed choice in its footer.
import { ArrowLeft, BookOpen, Pause, Play, RotateCcw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, setGenerationError } from "../../foundation/stores/live-session";
import { uiPreferences } from "../../foundation/stores/ui-preferences";
import { closeReadingCopy, introductionText, openReadingCopy, type ReadingCopy } from "./reading-copy";
import { useTimeScroll } from "./use-time-scroll";
import { useViewKeys } from "./view-keys";
import "./teleprompter.css";

const speeds = [1, 2, 3, 4, 5] as const;

/** "Baca": opens a text as the reading copy. */
export function ReadButton({ text, title }: { text: string; title: string }) {
  const t = useTranslator();
  return (
    <button type="button" className="icon-chip" aria-label={t("Baca")} title={t("Baca")} onClick={() => openReadingCopy(text, t(title))}>
      <BookOpen size={13} aria-hidden="true" />
    </button>
  );
}

/** "Perkenalan": the plan's introduction, else the selected script, as the reading copy. */
export function IntroductionButton() {
  const t = useTranslator();
  const open = () => {
    if (!openReadingCopy(introductionText(), t("Perkenalan"))) {
      setGenerationError(t("Pilih naskah perkenalan dari profil ini di rencana interview atau pustaka Teleprompter."));
    }
  };
  return <button type="button" className="chip" onClick={open}>{t("Perkenalan")}</button>;
}

export function ReadingCopyView({ copy }: { copy: ReadingCopy }) {
  const t = useTranslator();
  const textSize = useStore(uiPreferences, (p) => p.textSize);
  const temporaryInteractive = useStore(uiPreferences, (p) => p.isTemporaryInteractive);
  const ghost = useStore(liveSession, (s) => s.isGhost);
  const takesClicks = !ghost || temporaryInteractive;
  const [playing, setPlaying] = useState(true);
  const [speed, setSpeed] = useState(2);
  const [viewport, setViewport] = useState(0);
  const scroller = useRef<HTMLDivElement>(null);
  const scroll = useTimeScroll(scroller, playing, speed, () => setPlaying(false));

  useEffect(() => {
    setViewport(scroller.current?.clientHeight ?? 0);
    scroll.reset();
    setPlaying(true);
  }, [copy.id]);
  useViewKeys(takesClicks, (event) => {
    if (event.key !== " ") return;
    event.preventDefault();
    if (!event.repeat) setPlaying(!playing);
  });
  const restart = () => {
    scroll.reset();
    setPlaying(true);
  };

  return (
    <div className="reading-copy">
      <div ref={scroller} className="reading-copy-scroll">
        <p className="reading-copy-text" style={{ fontSize: `${textSize}px`, paddingTop: viewport, paddingBottom: viewport }}>{copy.text}</p>
      </div>
      <footer className={`reading-copy-footer${takesClicks ? "" : " is-passive"}`}>
        <button type="button" className="chip" disabled={!takesClicks} title={t("Kembali ke jawaban AI; sesi audio tetap berjalan")} onClick={closeReadingCopy}>
          <ArrowLeft size={13} aria-hidden="true" /> {t("Kembali")}
        </button>
        <span className="reading-copy-title" title={t("Salinan sementara; naskah tersimpan tidak diubah")}>{copy.title}</span>
        <button type="button" className="icon-button" disabled={!takesClicks} aria-label={playing ? t("Jeda teleprompter") : t("Putar teleprompter")}
          title={playing ? t("Jeda teleprompter") : t("Putar teleprompter")} onClick={() => setPlaying(!playing)}>
          {playing ? <Pause size={14} aria-hidden="true" /> : <Play size={14} aria-hidden="true" />}
        </button>
        <button type="button" className="icon-button" disabled={!takesClicks} aria-label={t("Ulangi teleprompter")} title={t("Ulangi teleprompter")} onClick={restart}>
          <RotateCcw size={14} aria-hidden="true" />
        </button>
        <select aria-label={t("Kecepatan teleprompter sementara")} title={t("Kecepatan teleprompter sementara")} disabled={!takesClicks}
          value={speed} onChange={(event) => setSpeed(Number(event.target.value))}>
          {speeds.map((value) => <option key={value} value={value}>{value}×</option>)}
        </select>
      </footer>
    </div>
  );
}
