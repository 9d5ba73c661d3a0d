// The history tab: stored sessions searched page by page beside the selected
// session, its conversation, meeting board, AI update and profile review; and
// the open follow-ups.
import { Bookmark, Pencil, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import {
  historySearch, meetingActionComplete, meetingOpenActions, messageBookmark, sessionDelete, sessionDetails,
  sessionExportFile, sessionMessages, sessionRename, transcriptCorrect,
} from "../../../foundation/client/commands";
import { listen } from "../../../foundation/client/events";
import type { AssistantMode, Json } from "../../../foundation/client/records";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { loadProfiles, profiles } from "../../../foundation/stores/profiles";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { assistantModes } from "../../../features/session-options/modes";
import { interviews, loadInterviews } from "../../../foundation/stores/interviews";
import { AiUpdateControls, useAiUpdate } from "./AiUpdate";
import type { MeetingItem } from "./board";
import { clip } from "./board";
import { sessionSelection } from "../notifications/notifications";
import { MeetingBoard } from "./MeetingBoard";
import { ProfileReviewPanel } from "./ProfileReviewPanel";
import { StoredAnswer } from "./StoredAnswer";
import {
  clampListWidth, createSearchSequencer, hasMore, listWidthBounds, mergePage, messagePageSize, pageCount,
  searchPageSize, type HistoryQuery,
} from "./search";
import { correctedAfterAnswers, reviewable, type Details, type HistoryEntry, type MessageRecord, type SessionRecord } from "./session-data";
import "./history.css";
import { Notice } from "../../../foundation/controls/notice/Notice";

type JsonRecord = { [key: string]: Json };

interface Loaded { sessionId: string; messages: MessageRecord[]; details: Details }
/** A session opened from a follow-up, shown even outside the results, at the item's first turn. */
interface OpenedSession { entry: HistoryEntry; turn: number | null }

const titleLimit = 160;
const correctionLimit = 12000;
const transcriptRoles = new Set(["interviewer", "candidate"]);
const filterModes = assistantModes.filter((m) => m.mode !== "teleprompter");

export function HistoryView() {
  const t = useTranslator();
  const [view, setView] = useState<"sessions" | "followUps">("sessions");
  const [openedSession, setOpenedSession] = useState<OpenedSession | null>(null);
  // A session another page asked to show (an interrupted one) is selected
  // once, over every profile.
  const [asked] = useState(() => sessionSelection.getState().selected);
  const [selected, setSelected] = useState<string | null>(asked);
  const [refresh, setRefresh] = useState(0);
  const configuredProfile = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const [profileFilter, setProfileFilter] = useState(asked ? "" : configuredProfile);
  const followedProfile = useRef(configuredProfile);
  useEffect(() => {
    if (followedProfile.current === configuredProfile) return;
    followedProfile.current = configuredProfile;
    setProfileFilter(configuredProfile);
    setOpenedSession(null);
  }, [configuredProfile]);
  useEffect(() => {
    if (asked) sessionSelection.setState({ selected: null });
  }, [asked]);
  useEffect(() => {
    void loadProfiles().catch(() => {});
    void loadInterviews().catch(() => {});
    const off = listen("history-changed", () => setRefresh((n) => n + 1));
    return () => { off.then((stop) => stop()).catch(() => {}); };
  }, []);
  return (
    <div className="history-view" data-guide="history">
      <div className="segmented" role="group" aria-label={t("Tampilan riwayat")}>
        <button type="button" aria-pressed={view === "sessions"} onClick={() => setView("sessions")}>{t("Sesi")}</button>
        <button type="button" aria-pressed={view === "followUps"} onClick={() => setView("followUps")}>{t("Tindak lanjut rapat")}</button>
      </div>
      {view === "sessions" ? (
        <Sessions {...{ refresh, setRefresh, selected, setSelected, openedSession, profileFilter, setProfileFilter }}
          onChoose={(id) => { setOpenedSession(null); setSelected(id); }} />
      ) : (
        <FollowUps refresh={refresh} profileFilter={profileFilter} setProfileFilter={setProfileFilter}
          onOpen={(opened) => { setOpenedSession(opened); setSelected(opened.entry.session.id); setView("sessions"); }} />
      )}
    </div>
  );
}

function ProfileFilter({ value, onChange, label }: { value: string; onChange: (id: string) => void; label: string }) {
  const t = useTranslator();
  const list = useStore(profiles, (s) => s.profiles);
  return (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.target.value)}>
      <option value="">{t("Semua profil")}</option>
      {list.map((p) => <option key={p.id} value={p.id}>{p.name + " | " + p.jobTitle}</option>)}
    </select>
  );
}

interface SessionsProps {
  refresh: number;
  setRefresh: (update: (n: number) => number) => void;
  selected: string | null;
  setSelected: (id: string | null) => void;
  openedSession: OpenedSession | null;
  profileFilter: string;
  setProfileFilter: (id: string) => void;
  /** The user chose an entry of the list. */
  onChoose: (id: string) => void;
}

function Sessions({ refresh, setRefresh, selected, setSelected, openedSession, profileFilter, setProfileFilter, onChoose }: SessionsProps) {
  const t = useTranslator();
  const { locale } = useLocale();
  const companies = useStore(interviews, (s) => s.companies);
  const [text, setText] = useState("");
  const [companyId, setCompanyId] = useState("");
  const [mode, setMode] = useState("");
  const [bookmarkedOnly, setBookmarkedOnly] = useState(false);
  const [offset, setOffset] = useState(0);
  const [entries, setEntries] = useState<HistoryEntry[]>([]);
  const [more, setMore] = useState(false);
  const [loading, setLoading] = useState(insideDesktop);  // the first search starts at once
  const { busy, error, setError, run } = useBusyAction();
  const [width, setWidth] = useState<number>(listWidthBounds.start);
  const [confirmDelete, setConfirmDelete] = useState<string | null>(null);
  const update = useAiUpdate(() => setRefresh((n) => n + 1), setError);
  const liveBusy = useStore(liveSession, sessionBusy);
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const panesRef = useRef<HTMLDivElement>(null);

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
  useEffect(() => { setOffset(0); }, [profileFilter]);
  useEffect(() => {
    if (!insideDesktop()) return;
    setLoading(true);
    sequencer.request({ text, profileId: profileFilter || null, companyId: companyId || null, mode: mode || null, bookmarkedOnly, offset });
  }, [sequencer, text, profileFilter, companyId, mode, bookmarkedOnly, offset, refresh]);
  useEffect(() => () => sequencer.cancel(), [sequencer]);
  useEffect(() => {
    if (loading) return;  // decided on the results
    if (selected && (entries.some((e) => e.session.id === selected) || openedSession?.entry.session.id === selected)) return;
    setSelected(entries[0]?.session.id ?? null);
  }, [loading, entries, selected, openedSession, setSelected]);

  const act = (work: () => Promise<unknown>) => void run(async () => {
    await work();
    setRefresh((n) => n + 1);
  });
  const opened = openedSession?.entry.session.id === selected ? openedSession : null;
  const selectedEntry = opened?.entry ?? entries.find((e) => e.session.id === selected) ?? null;
  // The list follows the active profile by itself; only a filter the user set makes an empty list "no matches".
  const configuredProfile = useStore(assistantConfig, (s) => s.config.profileId ?? "");
  const chosenProfile = profileFilter !== "" && profileFilter !== configuredProfile;
  const filtered = text.trim() !== "" || bookmarkedOnly || chosenProfile || companyId !== "" || mode !== "";
  const when = (ms: number) => new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle: "short" }).format(new Date(ms));
  const dragTo = (clientX: number) => {
    const box = panesRef.current?.getBoundingClientRect();
    if (box) setWidth(clampListWidth(clientX - box.left, box.width));
  };
  return (
    <div className="history-sessions">
      <div className="history-controls">
        <input type="search" aria-label={t("Cari riwayat")} placeholder={t("Cari judul atau isi percakapan…")}
          value={text} onChange={(e) => { setText(e.target.value); setOffset(0); }} />
        <ProfileFilter label={t("Filter profil")} value={profileFilter} onChange={setProfileFilter} />
        <select aria-label={t("Filter perusahaan")} value={companyId} onChange={(e) => { setCompanyId(e.target.value); setOffset(0); }}>
          <option value="">{t("Semua perusahaan")}</option>
          {companies.map((c) => <option key={c.id} value={c.id}>{c.name}</option>)}
        </select>
        <select aria-label={t("Filter fitur")} value={mode} onChange={(e) => { setMode(e.target.value); setOffset(0); }}>
          <option value="">{t("Semua fitur")}</option>
          {filterModes.map((m) => <option key={m.mode} value={m.mode}>{t(m.label)}</option>)}
        </select>
        <button type="button" className="button button-secondary" aria-pressed={bookmarkedOnly} title={t("Hanya sesi dengan penanda")}
          onClick={() => { setBookmarkedOnly(!bookmarkedOnly); setOffset(0); }}>
          <Bookmark size={14} aria-hidden="true" /> {t("Ditandai")}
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
          <span>{t("Hapus sesi ini beserta transkripnya? Tindakan ini tidak dapat dibatalkan.")}</span>
          <button type="button" className="button button-danger" onClick={() => { const id = confirmDelete; setConfirmDelete(null); act(() => sessionDelete(id).then(() => setSelected(null))); }}>{t("Hapus")}</button>
          <button type="button" className="button button-secondary" onClick={() => setConfirmDelete(null)}>{t("Batal")}</button>
        </div>
      )}
      <div className="history-panes" ref={panesRef}>
        <aside className="history-list" style={{ width }}>
          <h3>{t("Riwayat")} {entries.length}</h3>
          {loading && <p className="loading">{t("Memuat…")}</p>}
          {!loading && entries.length === 0 && (
            <p className="empty">{filtered ? t("Tidak ada hasil.") : t("Belum ada sesi. Sesi yang selesai akan muncul di sini.")}</p>
          )}
          {entries.map((entry) => (
            <div key={entry.session.id} className={entry.session.id === selected ? "history-entry selected" : "history-entry"}>
              <button type="button" className="entry-main" onClick={() => onChoose(entry.session.id)}>
                <strong>{entry.session.title}</strong>
                <span>{when(entry.session.startedAt)}</span>
                <span className="entry-meta">
                  {entry.profileName + (entry.companyName ? " | " + entry.companyName : "") + (entry.bookmarkCount > 0 ? " | ★ " + entry.bookmarkCount : "")}
                </span>
              </button>
              <button type="button" className="button button-quiet" aria-label={"Delete session " + entry.session.id} title={t("Hapus")}
                disabled={busy || liveBusy || update.running} onClick={() => setConfirmDelete(entry.session.id)}>
                <Trash2 size={14} aria-hidden="true" />
              </button>
            </div>
          ))}
          {more && (
            <button type="button" className="button button-secondary" onClick={() => setOffset(offset + searchPageSize)}>{t("Muat lagi")}</button>
          )}
        </aside>
        <div className="history-divider" role="separator" aria-orientation="vertical" tabIndex={0} aria-label={t("Lebar daftar sesi")}
          aria-valuemin={listWidthBounds.min} aria-valuemax={listWidthBounds.max} aria-valuenow={width}
          onKeyDown={(e) => {
            if (e.key === "ArrowLeft") setWidth(clampListWidth(width - listWidthBounds.step));
            if (e.key === "ArrowRight") setWidth(clampListWidth(width + listWidthBounds.step));
          }}
          onPointerDown={(e) => {
            e.currentTarget.setPointerCapture(e.pointerId);
            dragTo(e.clientX);
          }}
          onPointerMove={(e) => { if (e.currentTarget.hasPointerCapture(e.pointerId)) dragTo(e.clientX); }} />
        {selectedEntry ? (
          <SessionDetail key={selectedEntry.session.id} entry={selectedEntry} openTurn={opened?.turn ?? null} refresh={refresh} act={act}
            busy={busy} liveBusy={liveBusy} update={update} onError={setError} />
        ) : (
          <p className="empty detail-empty">{t("Pilih sesi untuk melihat transkrip dan jawabannya.")}</p>
        )}
      </div>
    </div>
  );
}

interface DetailProps {
  entry: HistoryEntry;
  openTurn: number | null;
  refresh: number;
  act: (work: () => Promise<unknown>) => void;
  busy: boolean;
  liveBusy: boolean;
  update: ReturnType<typeof useAiUpdate>;
  onError: (text: string) => void;
}

function SessionDetail({ entry, openTurn, refresh, act, busy, liveBusy, update, onError }: DetailProps) {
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

interface OpenAction { item: MeetingItem; session: SessionRecord }

interface FollowUpsProps {
  refresh: number;
  profileFilter: string;
  setProfileFilter: (id: string) => void;
  onOpen: (opened: OpenedSession) => void;
}

function FollowUps({ refresh, profileFilter, setProfileFilter, onOpen }: FollowUpsProps) {
  const t = useTranslator();
  const [actions, setActions] = useState<OpenAction[] | null>(null);
  const [error, setError] = useState("");
  const [completing, setCompleting] = useState(false);
  useEffect(() => {
    if (!insideDesktop()) return;
    let current = true;
    setActions(null);
    meetingOpenActions(profileFilter || null).then(
      (list) => { if (current) setActions(list as unknown as OpenAction[]); },
      (failure: unknown) => { if (current) { setActions([]); setError(scrubbedErrorText(failure)); } },
    );
    return () => { current = false; };
  }, [refresh, profileFilter]);
  const complete = (action: OpenAction) => {
    setCompleting(true);
    meetingActionComplete(action.item.id, action.item.sessionId).then(
      () => setActions((list) => (list ?? []).filter((a) => a.item.id !== action.item.id)),
      (failure: unknown) => setError(scrubbedErrorText(failure)),
    ).finally(() => setCompleting(false));
  };
  return (
    <section className="follow-ups">
      <div className="follow-up-filter">
        <ProfileFilter label={t("Filter profil")} value={profileFilter} onChange={setProfileFilter} />
      </div>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
      {actions === null ? (
        <p className="loading">{t("Memuat tindak lanjut…")}</p>
      ) : actions.length === 0 ? (
        <p className="empty">{t("Belum ada tindak lanjut terbuka.")}</p>
      ) : actions.map((action) => (
        <article key={action.item.id} className="follow-up">
          <p className="item-text">{action.item.text}</p>
          <p className="item-meta">{[action.session.title, action.item.owner, action.item.dueDate].filter((part) => part !== "").join(" | ")}</p>
          <button type="button" className="button button-secondary"
            onClick={() => onOpen({
              entry: { session: action.session, profileName: "", companyName: "", mode: "meeting", bookmarkCount: 0 },
              turn: action.item.references[0] ?? null,
            })}>{t("Rapat asal")}</button>
          <button type="button" className="button button-primary" disabled={completing} onClick={() => complete(action)}>{t("Selesai")}</button>
        </article>
      ))}
    </section>
  );
}
