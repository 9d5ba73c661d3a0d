// The review of profile facts proposed from the user's own speech in one
// stored session: list, ask the AI for new proposals, apply or dismiss each.
import { useEffect, useState } from "react";
import { historyCancel, profileReviewDecide, profileReviewGenerate, profileReviewList } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { loadProfiles } from "../../../foundation/stores/profiles";
import { clip } from "./board";
import { Notice } from "../../../foundation/controls/notice/Notice";
import type { ProfileReview } from "../../../foundation/client/records";

const suggestionLimit = 1500;
const fieldLabel = (field: ProfileReview["field"]) => (field === "notes" ? "Catatan" : field === "jobTitle" ? "Posisi" : "Pengalaman");

export function ProfileReviewPanel({ sessionId, disabled }: { sessionId: string; disabled: boolean }) {
  const t = useTranslator();
  const [reviews, setReviews] = useState<ProfileReview[]>([]);
  const [drafts, setDrafts] = useState<Record<string, string>>({});
  const [generating, setGenerating] = useState(false);
  const [deciding, setDeciding] = useState(false);
  const [error, setError] = useState("");
  const [note, setNote] = useState("");
  const show = (list: ProfileReview[]) => {
    setReviews(list);
    setDrafts(Object.fromEntries(list.map((r) => [r.id, r.after])));
  };
  useEffect(() => {
    let current = true;
    profileReviewList(sessionId).then(
      (list) => { if (current) show(list); },
      (failure: unknown) => { if (current) setError(scrubbedErrorText(failure)); },
    );
    return () => { current = false; };
  }, [sessionId]);
  const generate = () => {
    setGenerating(true);
    setError("");
    setNote("");
    profileReviewGenerate(sessionId).then(
      (list) => {
        show(list);
        if (list.length === 0) setNote(t("Tidak ada usulan perubahan yang didukung ucapan tersimpan."));
      },
      (failure: unknown) => setError(scrubbedErrorText(failure)),
    ).finally(() => setGenerating(false));
  };
  const decide = (review: ProfileReview, value: string | null) => {
    setDeciding(true);
    setError("");
    profileReviewDecide(review.id, value).then(
      () => {
        setReviews((list) => list.filter((r) => r.id !== review.id));
        void loadProfiles().catch(() => {});
      },
      (failure: unknown) => setError(scrubbedErrorText(failure)),
    ).finally(() => setDeciding(false));
  };
  const off = disabled || generating || deciding;
  return (
    <details className="profile-review">
      <summary>{t("Tinjau pengetahuan profil dari ucapan Anda")} {reviews.length}</summary>
      <p className="hint">{t("AI membandingkan ucapan mikrofon terakhir dengan profil sesi ini. Periksa bukti sebelum menerima. Profil tidak berubah otomatis.")}</p>
      <div className="review-actions">
        <button type="button" className="button button-secondary" disabled={off} onClick={generate}>{t("Periksa dengan AI")}</button>
        {generating && (
          <>
            <span className="spinner" aria-hidden="true" />
            <button type="button" className="button button-quiet" onClick={() => void historyCancel().catch(() => {})}>{t("Batalkan")}</button>
          </>
        )}
      </div>
      <p className="hint">{t("Pemeriksaan tidak menyalakan mikrofon.")}</p>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {note && <p className="status" role="status">{note}</p>}
      {reviews.map((review) => {
        const draft = drafts[review.id] ?? review.after;
        return (
          <article key={review.id} className="review-proposal">
            <h4>{t(fieldLabel(review.field))}</h4>
            <p><span className="label">{t("Profil sekarang")}</span> {review.before === "" ? t("Fakta baru") : review.before}</p>
            <label>
              {t("Usulan | dapat diedit")}
              <textarea value={draft} onChange={(e) => setDrafts({ ...drafts, [review.id]: clip(e.target.value, suggestionLimit) })} />
            </label>
            <p><span className="label">{t("Ucapan Anda")}</span> {review.evidence}</p>
            <div className="review-actions">
              <button type="button" className="button button-primary" disabled={off || draft.trim() === ""} onClick={() => decide(review, draft)}>{t("Terapkan ke profil")}</button>
              <button type="button" className="button button-secondary" disabled={off} onClick={() => decide(review, null)}>{t("Abaikan")}</button>
            </div>
          </article>
        );
      })}
    </details>
  );
}
