// The history's session list: searched page by page, filtered, with a
// resizable divider beside the chosen session's detail.
import { Bookmark, Trash2 } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { insideDesktop } from "../../../foundation/bridge/desktop";
import { historySearch, sessionDelete } from "../../../foundation/client/commands";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useLocale } from "../../../foundation/i18n/use-locale";
import { useStore } from "../../../foundation/store/use-store";
import { assistantConfig } from "../../../foundation/stores/assistant-config";
import { interviews } from "../../../foundation/stores/interviews";
import { liveSession, sessionBusy } from "../../../foundation/stores/live-session";
import { useBusyAction } from "../../../foundation/use-busy-action";
import { assistantModes } from "../../../features/session-options/modes";
import { useAiUpdate } from "./AiUpdate";
import { refreshHistory, useHistorySelection, useSelection } from "./history-selection";
import { ProfileFilter } from "./ProfileFilter";
import {
  clampListWidth, createSearchSequencer, hasMore, listWidthBounds, mergePage, searchPageSize, type HistoryQuery,
} from "./search";
import type { HistoryEntry } from "./session-data";
import { SessionDetail } from "./SessionDetail";
import { Notice } from "../../../foundation/controls/notice/Notice";

const filterModes = assistantModes.filter((m) => m.mode !== "teleprompter");

/** The searched list of stored sessions beside the chosen one. */
export function SessionList() {
  const store = useHistorySelection();
  const refresh = useSelection((s) => s.refresh);
  const selected = useSelection((s) => s.selected);
  const openedSession = useSelection((s) => s.openedSession);
  const profileFilter = useSelection((s) => s.profileFilter);
  const setSelected = useCallback((id: string | null) => store.setState({ selected: id }), [store]);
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
  const update = useAiUpdate(() => refreshHistory(store), setError);
  const liveBusy = useStore(liveSession, sessionBusy);
  const entriesRef = useRef(entries);
  entriesRef.current = entries;
  const panesRef = useRef<HTMLDivElement>(null);

  const sequencer = useMemo(
    () =>
      createSearchSequencer(
        (query: HistoryQuery) => historySearch(query),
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
    refreshHistory(store);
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
        <ProfileFilter label={t("Filter profil")} value={profileFilter} onChange={(id) => store.setState({ profileFilter: id })} />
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
      {error && <Notice className="notice notice-error" role="alert" onDismiss={() => setError("")}>{error}</Notice>}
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
              <button type="button" className="entry-main" onClick={() => store.setState({ openedSession: null, selected: entry.session.id })}>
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
          <SessionDetail key={selectedEntry.session.id} entry={selectedEntry} openTurn={opened?.turn ?? null} act={act}
            busy={busy} liveBusy={liveBusy} update={update} onError={setError} />
        ) : (
          <p className="empty detail-empty">{t("Pilih sesi untuk melihat transkrip dan jawabannya.")}</p>
        )}
      </div>
    </div>
  );
}
