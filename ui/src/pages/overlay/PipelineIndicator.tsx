// Where audio, transcription and the AI stand, with a detail panel.
import { ArrowRight, Cloud, CloudOff, Cpu, LoaderCircle, Pause, UploadCloud } from "lucide-react";
import { useRef, useState } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionFinalizing } from "../../foundation/stores/live-session";
import { useEscapeLayer, usePanelPlacement } from "../../foundation/components";
import { showPieces } from "./pieces";
import { barHeights, pipelineLabel, pipelineRows } from "./pipeline";


export function PipelineIndicator() {
  const t = useTranslator();
  const s = useStore(liveSession, (state) => state);
  const [open, setOpen] = useState(false);
  const button = useRef<HTMLButtonElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const close = () => {
    setOpen(false);
    button.current?.focus();
  };
  useEscapeLayer(open, "popover", close);
  usePanelPlacement(panel, open, "[data-pipeline]");
  const { label, tone } = pipelineLabel(s);
  const running = s.state !== "Stopped";
  const m = s.metrics;
  const queued = Math.ceil((m?.queuedAudioMs ?? 0) / 1000);
  const showBars = running && s.state !== "Arming" && !m?.paused && !sessionFinalizing(s);
  return (
    <>
      <button
        ref={button}
        type="button"
        className={`pipeline tone-${tone}`}
        data-guide="overlay-status"
        data-pipeline
        aria-label={t("Aktivitas sesi")}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <span className="pipeline-stage">
          {m?.paused ? <Pause size={12} aria-hidden="true" /> : showBars ? (
            <span className="pipeline-wave" aria-hidden="true">
              {barHeights(s.loopbackRms).map((h, i) => <span key={i} className="pipeline-wave-bar" style={{ height: `${h}px` }} />)}
            </span>
          ) : <span className="pipeline-wave-bar" style={{ height: "3px" }} />}
        </span>
        <ArrowRight size={10} className="pipeline-arrow" aria-hidden="true" />
        <span className="pipeline-stage">
          {s.state === "Arming" || m?.modelLoading ? <LoaderCircle size={12} className="pipeline-spinner" aria-hidden="true" /> : m?.localTranscription ? <Cpu size={12} aria-hidden="true" /> : <UploadCloud size={12} aria-hidden="true" />}
        </span>
        <ArrowRight size={10} className="pipeline-arrow" aria-hidden="true" />
        <span className="pipeline-stage">
          {m?.generationEnabled === false && s.state !== "Generating" ? <CloudOff size={12} aria-hidden="true" /> : <Cloud size={12} aria-hidden="true" />}
        </span>
        <span className="pipeline-label">{t(label)}</span>
        {running && queued > 0 && <span className="pipeline-badge">{queued}s</span>}
      </button>
      {open && (
        <div ref={panel} className="overlay-panel pipeline-detail" role="dialog" aria-label={t(label)}>
          <header>
            <strong>{t(label)}</strong>
            <button type="button" className="icon-chip" aria-label={t("Tutup aktivitas")} onClick={close}>×</button>
          </header>
          <dl>
            {pipelineRows(s).map(([name, value]) => (
              <div key={name} className="pipeline-row">
                <dt>{t(name)}</dt>
                <dd>{showPieces(value, t)}</dd>
              </div>
            ))}
          </dl>
          {running && m?.paused && m.backpressurePaused && <p className="answer-hint">{t("Audio baru tidak ditangkap selama jeda antrean.")}</p>}
          {running && m?.lastTranscriptEmpty && <p className="answer-hint">{t("Model selesai tanpa teks | periksa bahasa sumber; coba model lebih akurat")}</p>}
        </div>
      )}
    </>
  );
}
