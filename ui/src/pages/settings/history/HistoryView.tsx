// The history tab: stored sessions searched page by page beside the selected
// session, its conversation and meeting board; and the open follow-ups.
import { Bookmark, Pencil, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import {
  historySearch, meetingActionComplete, meetingOpenActions, messageBookmark, sessionDelete, sessionDetails,
  sessionExportFile, sessionMessages, sessionRename, transcriptCorrect,
} from "../../../foundation/client/commands";
import { listen } from "../../../foundation/client/events";
import type { Json } from "../../../foundation/client/records";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";
import type { MeetingItem } from "./board";
import { clip } from "./board";
import { MeetingBoard } from "./MeetingBoard";
import {
  clampListWidth, createSearchSequencer, hasMore, listWidthBounds, mergePage, messagePageSize, pageCount,
  searchPageSize, type HistoryQuery,
} from "./search";
import "./history.css";

type JsonRecord = { [key: string]: Json };

interface SessionRecord { id: string; profileId: string; title: string; startedAt: number; endedAt: number | null; interrupted: boolean; saveTranscript: boolean }
interface HistoryEntry { session: SessionRecord; profileName: string; companyName: string; mode: string | null; bookmarkCount: number }
interface MessageRecord { id: number; role: string; content: string; turnSeq: number; sttMs: number | null; ttftMs: number | null; totalMs: number | null; model: string | null }
interface Correction { messageId: number; originalText: string; revision: number; updatedAt: number }
interface Details { sessionId: string; bookmarkedMessageIds: number[]; corrections: Correction[]; items: MeetingItem[] }
interface Loaded { sessionId: string; messages: MessageRecord[]; details: Details }

const titleLimit = 160;
const correctionLimit = 12000;
const transcriptRoles = new Set(["interviewer", "candidate"]);

export function HistoryView() {
  const { locale } = useLocale();
  const [view, setView] = useState<"sessions" | "followUps">("sessions");
  const [openedSession, setOpenedSession] = useState<HistoryEntry | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [refresh, setRefresh] = useState(0);
  useEffect(() => {
    const off = listen("history-changed", () => setRefresh((n) => n + 1));
    return () => { off.then((stop) => stop()).catch(() => {}); };
  }, []);
  return (
    <div className="history-view" data-guide="history">
      <div className="segmented" role="group" aria-label={pick(locale, "Tampilan riwayat", "History view")}>
        <button type="button" aria-pressed={view === "sessions"} onClick={() => setView("sessions")}>{pick(locale, "Sesi", "Sessions")}</button>
        <button type="button" aria-pressed={view === "followUps"} onClick={() => setView("followUps")}>{pick(locale, "Tindak lanjut rapat", "Meeting follow-ups")}</button>
      </div>
      {view === "sessions" ? (
        <Sessions {...{ refresh, setRefresh, selected, setSelected, openedSession }} />
      ) : (
        <FollowUps refresh={refresh} onOpen={(entry) => { setOpenedSession(entry); setSelected(entry.session.id); setView("sessions"); }} />
      )}
    </div>
  );
}

interface SessionsProps {
  refresh: number;
  setRefresh: (update: (n: number) => number) => void;
  selected: string | null;
  setSelected: (id: string | null) => void;
  openedSession: HistoryEntry | null;
}

function Sessions({ refresh, setRefresh, selected, setSelected, openedSession }: SessionsProps) {
  const { locale } = useLocale();
  const [text, setText] = useState("");
  const [bookmarkedOnly, setBookmarkedOnly] = useState(false);
  const [offset, setOffset] = useState(0);
  const [entries, setEntries] = useState<HistoryEntry[]>([]);
  const [more, setMore] = useState(false);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState("");
  const [width, setWidth] = useState<number>(listWidthBounds.start);
  const [confirmDelete, setConfirmDelete] = useState<string | null>(null);
  const entriesRef = useRef(entries);
  entriesRef.current = entries;

  const sequencer = useMemo(
    () =>
      createSearchSequencer(
        (query: HistoryQuery) => historySearch(query as unknown as JsonRecord) as unknown as Promise<HistoryEntry[]>,
        (page, query) => {
          setLoading(false);
          setMore(hasMore(page));
          setEntries(mergePage(entriesRef.current, page, query.offset, (e) => e.session.id));
        },
        (failure) => { setLoading(false); setError(scrubbedErrorText(failure)); },
      ),
    [],
  );
  useEffect(() => {
    setLoading(true);
    sequencer.request({ text, profileId: null, companyId: null, mode: null, bookmarkedOnly, offset });
  }, [sequencer, text, bookmarkedOnly, offset, refresh]);
  useEffect(() => () => sequencer.cancel(), [sequencer]);
  useEffect(() => {
    if (selected && (entries.some((e) => e.session.id === selected) || openedSession?.session.id === selected)) return;
    setSelected(entries[0]?.session.id ?? null);
  }, [entries, selected, openedSession, setSelected]);

  const act = (work: () => Promise<unknown>) => {
    setError("");
    work().then(() => setRefresh((n) => n + 1), (failure: unknown) => setError(scrubbedErrorText(failure)));
  };
  const selectedEntry = entries.find((e) => e.session.id === selected) ?? (openedSession?.session.id === selected ? openedSession : null);
  const filtered = text.trim() !== "" || bookmarkedOnly;
  const when = (ms: number) => new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(new Date(ms));
  return (
    <div className="history-sessions">
      <div className="history-controls">
        <input type="search" aria-label={pick(locale, "Cari riwayat", "Search history")} placeholder={pick(locale, "Cari judul atau isi percakapan…", "Search titles or conversation…")}
          value={text} onChange={(e) => { setText(e.target.value); setOffset(0); }} />
        <button type="button" className="button button-secondary" aria-pressed={bookmarkedOnly} title={pick(locale, "Hanya sesi dengan penanda", "Sessions with bookmarks")}
          onClick={() => { setBookmarkedOnly(!bookmarkedOnly); setOffset(0); }}>
          <Bookmark size={14} aria-hidden="true" /> {pick(locale, "Ditandai", "Bookmarked")}
        </button>
      </div>
      {error && (
        <div className="notice notice-error" role="alert">
          <span>{error}</span>
          <button type="button" className="button button-quiet" aria-label="Dismiss error" onClick={() => setError("")}>×</button>
        </div>
      )}
      {confirmDelete && (
        <div className="confirm" role="alertdialog">
          <span>{pick(locale, "Hapus sesi ini beserta transkripnya?", "Delete this session and its transcript?")}</span>
          <button type="button" className="button button-danger" onClick={() => { const id = confirmDelete; setConfirmDelete(null); act(() => sessionDelete(id).then(() => setSelected(null))); }}>{pick(locale, "Hapus", "Delete")}</button>
          <button type="button" className="button button-secondary" onClick={() => setConfirmDelete(null)}>{pick(locale, "Batal", "Cancel")}</button>
        </div>
      )}
      <div className="history-panes">
        <aside className="history-list" style={{ width }}>
          <h3>{pick(locale, "Riwayat", "History")} {entries.length}</h3>
          {loading && <p className="loading">{pick(locale, "Memuat…", "Loading…")}</p>}
          {!loading && entries.length === 0 && (
            <p className="empty">{filtered ? pick(locale, "Tidak ada hasil.", "No matches.") : pick(locale, "Belum ada sesi tersimpan.", "No saved sessions yet.")}</p>
          )}
          {entries.map((entry) => (
            <div key={entry.session.id} className={entry.session.id === selected ? "history-entry selected" : "history-entry"}>
              <button type="button" className="entry-main" onClick={() => setSelected(entry.session.id)}>
                <strong>{entry.session.title}</strong>
                <span>{when(entry.session.startedAt)}</span>
                <span className="entry-meta">
                  {entry.profileName + (entry.companyName ? " | " + entry.companyName : "") + (entry.bookmarkCount > 0 ? " | ★ " + entry.bookmarkCount : "")}
                </span>
              </button>
              <button type="button" className="button button-quiet" aria-label={"Delete session " + entry.session.id} title={pick(locale, "Hapus", "Delete")}
                onClick={() => setConfirmDelete(entry.session.id)}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </div>
          ))}
          {more && (
            <button type="button" className="button button-secondary" onClick={() => setOffset(offset + searchPageSize)}>{pick(locale, "Muat lagi", "Load more")}</button>
          )}
        </aside>
        <div className="history-divider" role="separator" aria-orientation="vertical" tabIndex={0} aria-label={pick(locale, "Lebar daftar sesi", "Session list width")}
          aria-valuemin={listWidthBounds.min} aria-valuemax={listWidthBounds.max} aria-valuenow={width}
          onKeyDown={(e) => {
            if (e.key === "ArrowLeft") setWidth(clampListWidth(width - listWidthBounds.step));
            if (e.key === "ArrowRight") setWidth(clampListWidth(width + listWidthBounds.step));
          }} />
        {selectedEntry ? (
          <SessionDetail key={selectedEntry.session.id} entry={selectedEntry} refresh={refresh} act={act} onError={setError} />
        ) : (
          <p className="empty detail-empty">{pick(locale, "Pilih sesi untuk melihat isinya.", "Choose a session to see its content.")}</p>
        )}
      </div>
    </div>
  );
}

interface DetailProps {
  entry: HistoryEntry;
  refresh: number;
  act: (work: () => Promise<unknown>) => void;
  onError: (text: string) => void;
}

function SessionDetail({ entry, refresh, act, onError }: DetailProps) {
  const { locale } = useLocale();
  const session = entry.session;
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [tab, setTab] = useState<"conversation" | "items">(entry.mode === "meeting" ? "items" : "conversation");
  const [page, setPage] = useState(0);
  const [title, setTitle] = useState<string | null>(null);
  const [correction, setCorrection] = useState<{ id: number; text: string } | null>(null);
  const [exported, setExported] = useState(false);
  useEffect(() => {
    let current = true;
    Promise.all([sessionMessages(session.id), sessionDetails(session.id)]).then(
      ([messages, details]) => { if (current) setLoaded({ sessionId: session.id, messages: messages as unknown as MessageRecord[], details: details as unknown as Details }); },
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
  const data = loaded?.sessionId === session.id ? loaded : null;
  const turns = useMemo(() => new Set((data?.messages ?? []).filter((m) => transcriptRoles.has(m.role)).map((m) => m.turnSeq)), [data]);
  const bookmarks = new Set(data?.details.bookmarkedMessageIds ?? []);
  const corrections = new Map((data?.details.corrections ?? []).map((c) => [c.messageId, c]));
  const pages = pageCount(data?.messages.length ?? 0);
  const shownPage = Math.min(page, pages - 1);
  const minutes = session.endedAt === null ? null : Math.round((session.endedAt - session.startedAt) / 60000);
  const when = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(new Date(session.startedAt));
  return (
    <section className="history-detail">
      <header className="detail-head">
        {title === null ? (
          <h2>
            {session.title}
            <button type="button" className="button button-quiet" aria-label={pick(locale, "Ubah judul sesi", "Edit session title")} onClick={() => setTitle(session.title)}>
              <Pencil size={14} aria-hidden="true" />
            </button>
          </h2>
        ) : (
          <div className="title-editor">
            <input aria-label={pick(locale, "Judul sesi", "Session title")} value={title} onChange={(e) => setTitle(clip(e.target.value, titleLimit))} />
            <button type="button" className="button button-primary" disabled={title.trim() === ""} onClick={() => { const next = title; act(() => sessionRename(session.id, next).then(() => setTitle(null))); }}>{pick(locale, "Simpan", "Save")}</button>
            <button type="button" className="button button-secondary" onClick={() => setTitle(null)}>{pick(locale, "Batal", "Cancel")}</button>
          </div>
        )}
        <p className="detail-time">{when + (minutes === null ? "" : " | " + minutes + " " + pick(locale, "mnt", "min"))}</p>
        <button type="button" className="button button-secondary" onClick={() => act(() => sessionExportFile(session.id).then(() => setExported(true)))}>
          {exported ? pick(locale, "Markdown diekspor", "Markdown exported") : pick(locale, "Ekspor Markdown", "Export Markdown")}
        </button>
      </header>
      {session.interrupted && (
        <p className="notice">{pick(locale, "Sesi terputus | transkrip yang sudah tersimpan dipulihkan. Audio dan pekerjaan AI yang belum selesai tidak dipulihkan.", "Interrupted session. Saved transcripts were recovered; unfinished audio and AI work were not.")}</p>
      )}
      <div className="segmented" role="tablist" aria-label={pick(locale, "Bagian riwayat", "History sections")}>
        <button type="button" role="tab" aria-selected={tab === "conversation"} onClick={() => setTab("conversation")}>{pick(locale, "Percakapan", "Conversation")}</button>
        {(entry.mode === "meeting" || (data?.details.items.length ?? 0) > 0) && (
          <button type="button" role="tab" aria-selected={tab === "items"} onClick={() => setTab("items")}>{pick(locale, "Hasil rapat |", "Meeting notes |")} {data?.details.items.length ?? 0}</button>
        )}
      </div>
      {!data ? (
        <p className="loading">{pick(locale, "Memuat…", "Loading…")}</p>
      ) : tab === "items" ? (
        <MeetingBoard sessionId={session.id} items={data.details.items} transcriptTurns={turns} onChanged={() => act(async () => {})} onJump={jump} />
      ) : data.messages.length === 0 ? (
        <p className="empty">{pick(locale, "Belum ada teks tersimpan.", "No saved text.")}</p>
      ) : (
        <div className="thread">
          {pages > 1 && (
            <nav className="pager" aria-label={pick(locale, "Halaman percakapan", "Conversation pages")}>
              <button type="button" className="button button-quiet" disabled={shownPage === 0} onClick={() => setPage(shownPage - 1)}>{pick(locale, "Sebelumnya", "Previous")}</button>
              <span>{shownPage + 1} / {pages}</span>
              <button type="button" className="button button-quiet" disabled={shownPage === pages - 1} onClick={() => setPage(shownPage + 1)}>{pick(locale, "Berikutnya", "Next")}</button>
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
                  <button type="button" className="button button-quiet" aria-pressed={bookmarks.has(message.id)} aria-label={pick(locale, "Tandai pesan", "Bookmark message")}
                    onClick={() => act(() => messageBookmark(session.id, message.id, !bookmarks.has(message.id)))}>
                    <Bookmark size={14} aria-hidden="true" fill={bookmarks.has(message.id) ? "currentColor" : "none"} />
                  </button>
                  {transcript && (
                    <button type="button" className="button button-quiet" onClick={() => setCorrection({ id: message.id, text: message.content })}>{pick(locale, "Koreksi transkrip", "Correct transcript")}</button>
                  )}
                </header>
                {correction?.id === message.id ? (
                  <div className="correction">
                    <textarea aria-label={pick(locale, "Teks transkrip terkoreksi", "Corrected transcript")} value={correction.text} onChange={(e) => setCorrection({ id: message.id, text: clip(e.target.value, correctionLimit) })} />
                    <button type="button" className="button button-primary" disabled={correction.text.trim() === ""}
                      onClick={() => { const next = correction; act(() => transcriptCorrect(session.id, next.id, next.text).then(() => setCorrection(null))); }}>{pick(locale, "Simpan koreksi", "Save correction")}</button>
                    <button type="button" className="button button-secondary" onClick={() => setCorrection(null)}>{pick(locale, "Batal", "Cancel")}</button>
                    <p className="hint">{pick(locale, "Menyimpan koreksi tidak meminta AI.", "Saving a correction does not request AI.")}</p>
                  </div>
                ) : (
                  <p className="message-text">{message.content}</p>
                )}
                {corrected && (
                  <details>
                    <summary>{pick(locale, "Teks asli | revisi", "Original text | revision")} {corrected.revision}</summary>
                    <p className="message-text">{corrected.originalText}</p>
                  </details>
                )}
                {(timings.length > 0 || message.model) && (
                  <footer>{timings.map(([name, ms]) => `${name}: ${ms}ms`).join(" · ")}{message.model ? (timings.length ? " · " : "") + pick(locale, "Mesin AI", "AI engine") : ""}</footer>
                )}
              </article>
            );
          })}
        </div>
      )}
    </section>
  );
}

interface OpenAction { item: MeetingItem; session: SessionRecord }

function FollowUps({ refresh, onOpen }: { refresh: number; onOpen: (entry: HistoryEntry) => void }) {
  const { locale } = useLocale();
  const [actions, setActions] = useState<OpenAction[] | null>(null);
  const [error, setError] = useState("");
  const [completing, setCompleting] = useState(false);
  useEffect(() => {
    let current = true;
    setActions(null);
    meetingOpenActions(null).then(
      (list) => { if (current) setActions(list as unknown as OpenAction[]); },
      (failure: unknown) => { if (current) { setActions([]); setError(scrubbedErrorText(failure)); } },
    );
    return () => { current = false; };
  }, [refresh]);
  const complete = (action: OpenAction) => {
    setCompleting(true);
    meetingActionComplete(action.item.id, action.item.sessionId).then(
      () => setActions((list) => (list ?? []).filter((a) => a.item.id !== action.item.id)),
      (failure: unknown) => setError(scrubbedErrorText(failure)),
    ).finally(() => setCompleting(false));
  };
  if (actions === null) return <p className="loading">{pick(locale, "Memuat tindak lanjut…", "Loading follow-ups…")}</p>;
  return (
    <section className="follow-ups">
      {error && <p className="notice notice-error" role="alert">{error}</p>}
      {actions.length === 0 && <p className="empty">{pick(locale, "Belum ada tindak lanjut terbuka.", "No open meeting follow-ups.")}</p>}
      {actions.map((action) => (
        <article key={action.item.id} className="follow-up">
          <p className="item-text">{action.item.text}</p>
          <p className="item-meta">{[action.session.title, action.item.owner, action.item.dueDate].filter((part) => part !== "").join(" | ")}</p>
          <button type="button" className="button button-secondary"
            onClick={() => onOpen({ session: action.session, profileName: "", companyName: "", mode: "meeting", bookmarkCount: 0 })}>{pick(locale, "Rapat asal", "Source meeting")}</button>
          <button type="button" className="button button-primary" disabled={completing} onClick={() => complete(action)}>{pick(locale, "Selesai", "Done")}</button>
        </article>
      ))}
    </section>
  );
}
