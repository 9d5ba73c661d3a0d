// The interview room: the interviewer and the user's tile, the question,
// where the answer stands, and the call bar.
import { useState, type RefObject } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { platformText } from "../../foundation/platform/platform-words";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { answerLimit, currentQuestion, type PracticeRoom } from "./practice-room";
import type { PortraitVariant } from "./voice-choice";
import { FormMessage } from "../../foundation/controls/notice/FormMessage";

export type VoiceKind = "online" | "windows" | null;

function Portrait({ speaking, variant }: { speaking: boolean; variant: PortraitVariant }) {
  return (
    <svg className="practice-portrait" viewBox="0 0 320 330" data-speaking={speaking} data-variant={variant} role="img" aria-hidden="true">
      {variant === "feminine" && <path d="M80 150 Q70 40 160 40 Q250 40 240 150 L250 260 L70 260 Z" fill="#3a2a22" />}
      <circle cx="160" cy="150" r="88" fill={variant === "neutral" ? "#1d2f4d" : "#d9b48f"} stroke="#5f7ea3" strokeWidth="3" />
      {variant === "neutral" && <path d="M70 150 Q70 58 160 58 Q250 58 250 150" fill="none" stroke="#96bfff" strokeWidth="10" />}
      <circle className="eye" cx="128" cy="140" r="9" fill="#e8f1ff" />
      <circle className="eye" cx="192" cy="140" r="9" fill="#e8f1ff" />
      {speaking ? (
        <ellipse className="mouth-open" cx="160" cy="192" rx="22" ry="12" fill="#0b1220" />
      ) : (
        <path d="M134 186 Q160 206 186 186" fill="none" stroke="#0b1220" strokeWidth="5" strokeLinecap="round" />
      )}
      <rect x="98" y="250" width="124" height="70" rx="30" fill="#28406a" />
    </svg>
  );
}

/** After a failed transcription the answer may be typed instead of recorded again. */
function TypedAnswer({ onAnswer }: { onAnswer: (answer: string) => void }) {
  const tr = useTranslator();
  const [text, setText] = useState("");
  return (
    <div className="practice-typed">
      <label>
        {tr("Ketik jawaban")}
        <textarea rows={3} maxLength={answerLimit} value={text} onChange={(e) => setText(e.target.value)} />
      </label>
      <button type="button" disabled={text.trim() === ""} onClick={() => onAnswer(text)}>{tr("Pakai jawaban ini")}</button>
    </div>
  );
}

export function RoomView(props: {
  room: PracticeRoom;
  speaking: boolean;
  voiceKind: VoiceKind;
  variant: PortraitVariant;
  note: string;
  level: number;
  camera: boolean;
  cameraFailed: boolean;
  videoRef: RefObject<HTMLVideoElement | null>;
  captions: boolean;
  typing: boolean;
  onCamera: () => void;
  onCaptions: () => void;
  onRepeat: () => void;
  onRecord: () => void;
  onFinish: () => void;
  onEnd: () => void;
  onTyped: (answer: string) => void;
}) {
  const tr = useTranslator();
  const { locale } = useLocale();
  const { room } = props;
  const { stage, setup } = room;
  const meter = Math.min(1, 2 * Math.sqrt(Math.max(0, props.level)));
  return (
    <main className="practice-room-view">
      <div className="practice-room-line">
        <span>
          {room.retry !== null ? tr("Ulangi jawaban") : tr("Pertanyaan")} {(room.retry ?? room.index) + 1} / {room.questions.length}
        </span>
        <span>{[setup.position, setup.company].filter((s) => s !== "").join(" | ")}</span>
        {room.standard && (
          <span className="practice-badge" title={tr("AI belum menyiapkan pertanyaan khusus untuk sesi ini.")}>{tr("Pertanyaan standar")}</span>
        )}
        <span>{setup.language === "id" ? "Indonesia" : "English"}</span>
      </div>
      <div className="practice-room">
        <section className={`practice-tile interviewer${props.speaking ? " is-speaking" : ""}`} aria-label={tr("Pewawancara AI")}>
          <Portrait speaking={props.speaking} variant={props.variant} />
          <span className="practice-tile-name">
            {tr("Pewawancara AI")}
            {props.voiceKind !== null && <small> · {props.voiceKind === "online" ? tr("Suara sintetis") : tr(platformText("systemVoice"))}</small>}
          </span>
        </section>
        <section className={`practice-tile user${stage === "recording" ? " is-active" : ""}`} aria-label={tr("Pratinjau kamera Anda")}>
          {props.camera && !props.cameraFailed ? (
            <video ref={props.videoRef} className="practice-camera" autoPlay muted playsInline />
          ) : (
            <div className="practice-you">
              <span>{tr("Anda")}</span>
              {props.camera && props.cameraFailed && <span>{tr("Kamera tidak tersedia")}</span>}
            </div>
          )}
          {stage === "recording" && (
            <div className="practice-meter" role="meter" aria-label={tr("Level mikrofon")} aria-valuemin={0} aria-valuemax={1} aria-valuenow={meter}>
              <div className="practice-meter-fill" style={{ width: `${meter * 100}%` }} />
            </div>
          )}
        </section>
      </div>
      {(props.captions || stage === "ready") && (
        <div className="practice-question" aria-live="polite">
          <div className="practice-question-text">{currentQuestion(room)}</div>
          <FormMessage tone="hint" className="practice-note">{props.note}</FormMessage>
        </div>
      )}
      {props.typing && stage === "ready" && <TypedAnswer onAnswer={props.onTyped} />}
      <div className="practice-status">
        {stage === "opening" ? tr("Membuka mikrofon")
          : stage === "processing" ? tr("Memproses jawaban")
          : stage === "speaking" ? (props.speaking ? tr("Pewawancara berbicara") : tr("Menyiapkan suara"))
          : stage === "recording" ? tr("Giliran Anda") : tr("Siap menjawab")}
        {(stage === "opening" || stage === "processing" || (stage === "speaking" && !props.speaking)) && <span className="practice-spinner" aria-hidden="true" />}
      </div>
      <div className="practice-controls">
        <button type="button" aria-pressed={props.camera} onClick={props.onCamera}>{tr("Kamera")}</button>
        <button type="button" aria-pressed={props.captions} onClick={props.onCaptions}>{tr("Teks")}</button>
        {(stage === "ready" || stage === "recording") && <button type="button" onClick={props.onRepeat}>{tr("Ulangi pertanyaan")}</button>}
        {stage === "ready" && <button type="button" className="primary" onClick={props.onRecord}>{tr("Mulai menjawab")}</button>}
        {stage === "recording" && <button type="button" className="primary" onClick={props.onFinish}>{tr("Selesai menjawab")}</button>}
        <button type="button" disabled={!["recording", "ready", "speaking"].includes(stage)} onClick={props.onEnd}>{pick(locale, "Akhiri", "End")}</button>
      </div>
    </main>
  );
}
