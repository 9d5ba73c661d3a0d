// The review of a run: each answer editable, its earlier answer, the estimated
// delivery and the feedback, with save, refresh and the history.
import type { Dispatch } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { answerLimit, reviewControls, type PracticeRoom, type RoomAction } from "./practice-room";
import { deliveryList, type PracticeFeedbackItem } from "./run-records";

const verdictTexts: Record<string, string> = {
  answersQuestion: "Menjawab pertanyaan",
  partial: "Jawaban belum lengkap",
  notAnswering: "Belum menjawab pertanyaan",
  legacy: "Masukan sebelumnya",
};

function Feedback({ item }: { item: PracticeFeedbackItem }) {
  const tr = useTranslator();
  const verdict = item.verdict ?? "legacy";
  const worked = item.verdict !== null && item.verdict !== "notAnswering" && item.strength !== "" && (item.evidence ?? "") !== "";
  return (
    <div className="practice-feedback">
      <span className="practice-verdict" data-verdict={verdict}>{tr(verdictTexts[verdict])}</span>
      {worked && (
        <div>
          <strong>{tr("Yang sudah tepat")}</strong>
          <p>{item.strength} <q>{item.evidence}</q></p>
        </div>
      )}
      <div>
        <strong>{tr("Yang perlu diperbaiki")}</strong>
        <p>{item.improvement}</p>
      </div>
    </div>
  );
}

export function ReviewView({ room, dispatch, onRefresh, onSave }: {
  room: PracticeRoom;
  dispatch: Dispatch<RoomAction>;
  onRefresh: () => void;
  onSave: () => void;
}) {
  const tr = useTranslator();
  const can = reviewControls(room);
  return (
    <main className="practice-review">
      <div className="practice-review-head">
        <div>
          <h1>{tr("Tinjau jawaban Anda")}</h1>
          <p>{tr("Koreksi transkrip dan simpan hasil jika ingin membukanya lagi.")}</p>
        </div>
        <button type="button" disabled={!can.newPractice} onClick={() => dispatch({ type: "leave" })}>{tr("Latihan baru")}</button>
      </div>
      {room.setup.analysis && (
        <details className="practice-topics" data-testid="review-topics">
          <summary>{tr("Topik dari analisis lowongan")}</summary>
          <ul>{room.setup.analysis.topics.map((topic, i) => <li key={i}>{topic}</li>)}</ul>
        </details>
      )}
      <div className="practice-actions">
        <button type="button" className="primary" disabled={!can.save} onClick={onSave}>
          {room.saved ? tr("Tersimpan") : tr("Simpan hasil")}
        </button>
        <button type="button" disabled={!can.refresh} onClick={onRefresh}>
          {room.feedbackBusy ? <><span className="practice-spinner" aria-hidden="true" />{tr("Menyiapkan masukan")}</> : tr("Perbarui masukan")}
        </button>
        <button type="button" disabled={!can.history} onClick={() => dispatch({ type: "history" })}>{tr("Riwayat latihan")}</button>
      </div>
      {room.turns.map((turn, i) => {
        const item = room.feedback?.items[i];
        const figures = turn.delivery ? deliveryList(turn.answer, turn.delivery) : null;
        const earlier = room.previous[i];
        return (
          <article key={i} className="practice-review-turn" data-turn={i}>
            <div className="practice-review-title">
              <h2>{i + 1}. {turn.question}</h2>
              <button type="button" disabled={!can.editing} onClick={() => dispatch({ type: "retry", turn: i })}>{tr("Ulangi")}</button>
            </div>
            <label className="practice-answer">
              {tr("Jawaban Anda")}
              <textarea
                rows={3}
                maxLength={answerLimit}
                value={turn.answer}
                disabled={!can.editing}
                onChange={(e) => dispatch({ type: "editAnswer", turn: i, answer: e.target.value })}
              />
            </label>
            {earlier !== undefined && (
              <details className="practice-previous">
                <summary>{tr("Bandingkan dengan jawaban sebelumnya")}</summary>
                <p>{earlier}</p>
              </details>
            )}
            {figures && (
              <div className="practice-figures">
                <strong>{tr("Perkiraan cara bicara")}</strong>
                <ul>
                  <li><b>{figures.seconds} s</b> {tr("durasi rekaman")}</li>
                  <li><b>{figures.wordsPerMinute ?? "—"}</b> {tr("kata/menit (perkiraan)")}</li>
                  <li><b>{figures.pauses}</b> {tr("jeda ≥ 1 detik")}</li>
                </ul>
              </div>
            )}
            {item && <Feedback item={item} />}
          </article>
        );
      })}
    </main>
  );
}
