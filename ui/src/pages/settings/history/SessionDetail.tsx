// The chosen session of the history: its conversation page by page, with
// bookmarks and transcript corrections, its meeting board and its AI update.
import { Bookmark, Pencil } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import {
  messageBookmark, sessionDetails, sessionExportFile, sessionMessages, sessionRename, transcriptCorrect,
} from "../../../foundation/client/commands";
import type { AssistantMode } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { AiUpdateControls, useAiUpdate } from "./AiUpdate";
import { clip } from "./board";
import { useSelection } from "./history-selection";
import { MeetingBoard } from "./MeetingBoard";
import { ProfileReviewPanel } from "./ProfileReviewPanel";
import { messagePageSize, pageCount } from "./search";
import { correctedAfterAnswers, reviewable, type Details, type HistoryEntry, type MessageRecord } from "./session-data";
import { StoredAnswer } from "./StoredAnswer";

interface Loaded { sessionId: string; messages: MessageRecord[]; details: Details }

const titleLimit = 160;
const correctionLimit = 12000;
const transcriptRoles = new Set(["interviewer", "candidate"]);

interface DetailProps {
  entry: HistoryEntry;
  openTurn: number | null;
  act: (work: () => Promise<unknown>) => void;
  busy: boolean;
  liveBusy: boolean;
  update: ReturnType<typeof useAiUpdate>;
  onError: (text: string) => void;
}

/** One stored session: its title, conversation, meeting board, AI update and profile review. */
export function SessionDetail({ entry, openTurn, act, busy, liveBusy, update, onError }: DetailProps) {
  const refresh = useSelection((s) => s.refresh);
  const t = useTranslator();
  const { locale } = useLocale();
  const session = entry.session;
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [tab, setTab] = useState<"conversation" | "items">(entry.mode === "meeting" ? "items" : "conversation");
  const [purpose, setPurpose] = useState<AssistantMode>(entry.mode === "meeting" ? "meeting" : "interview");
  const [page, setPage] = useState(0);
  const [title, setTitle] = useState<string | null>(null);
  const [correction, setCorrection] = useState<{ id: number; text: string } | null>(null);
  const [exported, setExported] = useState(false);
  useEffect(() => {
    let current = true;
    Promise.all([sessionMessages(session.id), sessionDetails(session.id)]).then(
      ([messages, details]) => { if (current) setLoaded({ sessionId: session.id, messages, details }); },
      (failure: unknown) => { if (current) onError(scrubbedErrorText(failure)); },
    );
    return () => { current = false; };
  }, [session.id, refresh, onError]);
  const jump = useCallback((turn: number) => {
    if (!loaded) return;
    const index = loaded.messages.findIndex((m) => m.turnSeq === turn && transcriptRoles.has(m.role));
    if (index < 0) return;
    setTab("conversation");
    setPage(Math.floor(index / messagePageSize));
    requestAnimationFrame(() => {
      const element = document.getElementById("history-transcript-" + turn);
      element?.scrollIntoView({ block: "center" });
      element?.focus();
    });
  }, [loaded]);
  const jumped = useRef(false);
  useEffect(() => {
    if (loaded === null || openTurn === null || jumped.current) return;
    jumped.current = true;
    jump(openTurn);
  }, [loaded, openTurn, jump]);
  const data = loaded?.sessionId === session.id ? loaded : null;
  const turns = useMemo(() => new Set((data?.messages ?? []).filter((m) => transcriptRoles.has(m.role)).map((m) => m.turnSeq)), [data]);
  const bookmarks = new Set(data?.details.bookmarkedMessageIds ?? []);
  const corrections = new Map((data?.details.corrections ?? []).map((c) => [c.messageId, c]));
  const sourcesOf = new Map((data?.details.answerSources ?? []).map((a) => [a.messageId, a.sources]));
  const pages = pageCount(data?.messages.length ?? 0);
  const shownPage = Math.min(page, pages - 1);
  const minutes = session.endedAt === null ? null : Math.round((session.endedAt - session.startedAt) / 60000);
  const when = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(new Date(session.startedAt));
  const meetingShown = entry.mode === "meeting" || purpose === "meeting" || (data?.details.items.length ?? 0) > 0;
  const hasInterviewer = (data?.messages ?? []).some((m) => m.role === "interviewer");
  const transcriptLocked = busy || liveBusy || update.running || !insideDesktop();
  return (
    <section className="history-detail">
      <header className="detail-head">
        {title === null ? (
          <h2>
            {session.title}
            <button type="button" className="button button-quiet" aria-label={t("Ubah judul sesi")} onClick={() => setTitle(session.title)}>
              <Pencil size={14} aria-hidden="true" />
            </button>
          </h2>
        ) : (
          <div className="title-editor">
            <input aria-label={t("Judul sesi")} value={title} onChange={(e) => setTitle(clip(e.target.value, titleLimit))} />
            <button type="button" className="button button-primary" disabled={busy || title.trim() === ""} onClick={() => { const next = title; act(() => sessionRename(session.id, next).then(() => setTitle(null))); }}>{t("Simpan")}</button>
            <button type="button" className="button button-secondary" onClick={() => setTitle(null)}>{t("Batal")}</button>
          </div>
        )}
        <p className="detail-time">{when + (minutes === null ? "" : " | " + minutes + " " + t("mnt"))}</p>
        <button type="button" className="button button-secondary" disabled={busy} onClick={() => act(() => sessionExportFile(session.id).then(() => setExported(true)))}>
          {exported ? t("Sesi berhasil diekspor.") : t("Ekspor Markdown")}
        </button>
      </header>
      {data && reviewable(entry, data.messages) && (
        <ProfileReviewPanel sessionId={session.id} disabled={busy || liveBusy || update.running} />
      )}
      {session.interrupted && (
        <p className="notice">{t("Sesi terputus | transkrip yang sudah tersimpan dipulihkan. Audio dan pekerjaan AI yang belum selesai tidak dipulihkan.")}</p>
      )}
      <div className="detail-tabs">
        <div className="segmented" role="tablist" aria-label={t("Bagian riwayat")}>
          <button type="button" role="tab" aria-selected={tab === "conversation"} onClick={() => setTab("conversation")}>{t("Percakapan")}</button>
          {meetingShown && (
            <button type="button" role="tab" aria-selected={tab === "items"} onClick={() => setTab("items")}>{t("Hasil rapat |")} {data?.details.items.length ?? 0}</button>
          )}
        </div>
        <AiUpdateControls update={update} sessionId={session.id} storedMode={entry.mode} purpose={purpose} onPurpose={setPurpose}
          disabled={liveBusy || busy || session.endedAt === null || !hasInterviewer || !insideDesktop()} />
      </div>
      {data && correctedAfterAnswers(data.messages, data.details) && (
        <p className="notice">{t("Transkrip dikoreksi | jawaban lama belum diperbarui.")}</p>
      )}
      {!data ? (
        <p className="loading">{t("Memuat…")}</p>
      ) : tab === "items" ? (
        <MeetingBoard sessionId={session.id} items={data.details.items} transcriptTurns={turns} onChanged={() => act(async () => {})} onJump={jump} />
      ) : data.messages.length === 0 ? (
        <p className="empty">{t("Belum ada teks tersimpan.")}</p>
      ) : (
        <div className="thread">
          {pages > 1 && (
            <nav className="pager" aria-label={t("Halaman percakapan")}>
              <button type="button" className="button button-quiet" disabled={shownPage === 0} onClick={() => setPage(shownPage - 1)}>{t("Sebelumnya")}</button>
              <span>{shownPage + 1} / {pages}</span>
              <button type="button" className="button button-quiet" disabled={shownPage === pages - 1} onClick={() => setPage(shownPage + 1)}>{t("Berikutnya")}</button>
            </nav>
          )}
          {data.messages.slice(shownPage * messagePageSize, (shownPage + 1) * messagePageSize).map((message, index, shown) => {
            const transcript = transcriptRoles.has(message.role);
            const firstOfTurn = transcript && shown.findIndex((m) => m.turnSeq === message.turnSeq && transcriptRoles.has(m.role)) === index;
            const corrected = corrections.get(message.id);
            const timings = [["STT", message.sttMs], ["TTFT", message.ttftMs], ["Total", message.totalMs]].filter(([, ms]) => ms !== null);
            return (
              <article key={message.id} className={"message message-" + message.role} id={firstOfTurn ? "history-transcript-" + message.turnSeq : undefined} tabIndex={-1}>
                <header>
                  <span className="role">{message.role.toUpperCase()}</span>
                  <span>Turn {message.turnSeq}</span>
                  <button type="button" className="button button-quiet" aria-pressed={bookmarks.has(message.id)} aria-label={t("Tandai pesan")} disabled={busy}
                    onClick={() => act(() => messageBookmark(session.id, message.id, !bookmarks.has(message.id)))}>
                    <Bookmark size={14} aria-hidden="true" fill={bookmarks.has(message.id) ? "currentColor" : "none"} />
                  </button>
                  {transcript && (
                    <button type="button" className="button button-quiet" disabled={transcriptLocked} onClick={() => setCorrection({ id: message.id, text: message.content })}>{t("Koreksi transkrip")}</button>
                  )}
                </header>
                {correction?.id === message.id ? (
                  <div className="correction">
                    <textarea aria-label={t("Teks transkrip terkoreksi")} value={correction.text} onChange={(e) => setCorrection({ id: message.id, text: clip(e.target.value, correctionLimit) })} />
                    <button type="button" className="button button-primary" disabled={busy || correction.text.trim() === ""}
                      onClick={() => { const next = correction; act(() => transcriptCorrect(session.id, next.id, next.text).then(() => setCorrection(null))); }}>{t("Simpan koreksi")}</button>
                    <button type="button" className="button button-secondary" onClick={() => setCorrection(null)}>{t("Batal")}</button>
                    <p className="hint">{t("Menyimpan koreksi tidak meminta AI.")}</p>
                  </div>
                ) : transcript ? (
                  <p className="message-text">{message.content}</p>
                ) : (
                  <StoredAnswer text={message.content} sources={sourcesOf.get(message.id) ?? []} turns={turns} onTurn={jump} />
                )}
                {corrected && (
                  <details>
                    <summary>{t("Teks asli | revisi")} {corrected.revision}</summary>
                    <p className="message-text">{corrected.originalText}</p>
                  </details>
                )}
                {(timings.length > 0 || message.model) && (
                  <footer>{timings.map(([name, ms]) => `${name}: ${ms}ms`).join(" · ")}{message.model ? (timings.length ? " · " : "") + t("Mesin AI") : ""}</footer>
                )}
              </article>
            );
          })}
        </div>
      )}
    </section>
  );
}
