// The meeting board of one stored session: decisions, tasks and open
// questions, each confirmed by a save of the user.
import { useState } from "react";
import { meetingItemDelete, meetingItemSave } from "../../../foundation/client/commands";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { useTranslator } from "../../../foundation/dictionary/translator";
import { boardCounts, boardGroups, clip, itemLimits, newMeetingItem, type BoardFilter, type MeetingItem, type MeetingItemKind } from "./board";
import { Notice } from "../../../foundation/controls/notice/Notice";

interface Props {
  sessionId: string;
  items: MeetingItem[];
  transcriptTurns: ReadonlySet<number>;
  onChanged: () => void;
  onJump: (turn: number) => void;
}

export function MeetingBoard({ sessionId, items, transcriptTurns, onChanged, onJump }: Props) {
  const t = useTranslator();
  const [filter, setFilter] = useState<BoardFilter>("all");
  const [adding, setAdding] = useState<MeetingItem | null>(null);
  const counts = boardCounts(items);
  const groups = boardGroups(items, filter);
  const kindLabel: Record<MeetingItemKind, string> = {
    decision: t("Keputusan"),
    action: t("Tugas"),
    question: t("Pertanyaan terbuka"),
  };
  const filters: Array<[BoardFilter, string]> = [
    ["all", t("Semua")],
    ["review", t("Perlu ditinjau")],
    ["open", t("Tugas terbuka")],
  ];
  return (
    <section className="meeting-board" aria-label={t("Hasil rapat")}>
      <header className="board-head">
        <h3>{t("Hasil rapat")}</h3>
        <button type="button" className="button button-secondary" onClick={() => setAdding(newMeetingItem(sessionId))}>
          {t("Tambah")}
        </button>
      </header>
      <p className="hint">{t("Saran AI perlu ditinjau. Simpan perubahan untuk mengonfirmasi.")}</p>
      <div className="segmented" role="group" aria-label={t("Filter hasil rapat")}>
        {filters.map(([value, label]) => (
          <button key={value} type="button" aria-pressed={filter === value} onClick={() => setFilter(value)}>
            {label} {counts[value]}
          </button>
        ))}
      </div>
      {adding && <ItemCard item={adding} editing onClose={() => setAdding(null)} onSaved={() => { setAdding(null); onChanged(); }} {...{ transcriptTurns, onJump, kindLabel }} />}
      {groups.length === 0 && (
        <p className="empty">
          {items.length > 0
            ? t("Tidak ada item untuk filter ini.")
            : t("Belum ada hasil rapat. Tambahkan catatan sendiri atau gunakan Perbarui rangkuman dari transkrip tersimpan.")}
        </p>
      )}
      {groups.map((group) => (
        <div key={group.kind} className="board-group">
          <h4>{kindLabel[group.kind]} | {group.items.length}</h4>
          {group.items.map((item) => (
            <ItemCard key={item.id} item={item} editing={false} onSaved={onChanged} {...{ transcriptTurns, onJump, kindLabel }} />
          ))}
        </div>
      ))}
    </section>
  );
}

interface CardProps {
  item: MeetingItem;
  editing: boolean;
  onClose?: () => void;
  onSaved: () => void;
  transcriptTurns: ReadonlySet<number>;
  onJump: (turn: number) => void;
  kindLabel: Record<MeetingItemKind, string>;
}

function ItemCard({ item, editing: startEditing, onClose, onSaved, transcriptTurns, onJump, kindLabel }: CardProps) {
  const t = useTranslator();
  const [editing, setEditing] = useState(startEditing);
  const [draft, setDraft] = useState(item);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState("");
  const run = (work: () => Promise<unknown>, after: () => void) => {
    setError("");
    work().then(after, (failure: unknown) => setError(scrubbedErrorText(failure)));
  };
  const save = (next: MeetingItem) => run(() => meetingItemSave(next), () => { setEditing(false); onSaved(); });
  const blank = draft.text.trim() === "";
  const notSpecified = t("Belum disebut");
  return (
    <article className="meeting-item">
      <div className="item-row">
        <label className="check">
          <input type="checkbox" checked={item.done} disabled={item.text.trim() === ""} onChange={(e) => save({ ...item, done: e.target.checked })} />
          <span className="sr-only">{t("Tandai item selesai")}</span>
        </label>
        <span className={item.reviewed ? "badge badge-ok" : "badge badge-warn"}>
          {item.reviewed ? t("Ditinjau") : t("Perlu ditinjau")}
        </span>
        <button type="button" className="button button-quiet" onClick={() => (editing && onClose ? onClose() : setEditing(!editing))}>
          {editing ? t("Tutup") : "Edit"}
        </button>
        {item.text !== "" && (
          <button type="button" className="button button-quiet" aria-label={t("Hapus item rapat")} onClick={() => setConfirming(true)}>×</button>
        )}
      </div>
      {confirming && (
        <div className="confirm">
          <span>{t("Hapus item?")}</span>
          <button type="button" className="button button-danger" onClick={() => run(() => meetingItemDelete(item.id, item.sessionId), onSaved)}>{t("Hapus")}</button>
          <button type="button" className="button button-secondary" onClick={() => setConfirming(false)}>{t("Batal")}</button>
        </div>
      )}
      {editing ? (
        <div className="item-editor">
          <select aria-label={t("Jenis item rapat")} value={draft.kind} onChange={(e) => setDraft({ ...draft, kind: e.target.value as MeetingItemKind })}>
            {(Object.keys(kindLabel) as MeetingItemKind[]).map((kind) => <option key={kind} value={kind}>{kindLabel[kind]}</option>)}
          </select>
          <textarea aria-label={t("Isi item rapat")} value={draft.text} onChange={(e) => setDraft({ ...draft, text: clip(e.target.value, itemLimits.text) })} />
          <input aria-label={t("Penanggung jawab")} placeholder={notSpecified} value={draft.owner} onChange={(e) => setDraft({ ...draft, owner: clip(e.target.value, itemLimits.owner) })} />
          <input aria-label={t("Tenggat")} placeholder={notSpecified} value={draft.dueDate} onChange={(e) => setDraft({ ...draft, dueDate: clip(e.target.value, itemLimits.dueDate) })} />
          <button type="button" className="button button-primary" disabled={blank} onClick={() => save(draft)}>{t("Simpan & tinjau")}</button>
        </div>
      ) : (
        <>
          <p className="item-text">{item.text}</p>
          <p className="item-meta">
            {(item.owner || t("Penanggung jawab belum disebut")) + " | " + (item.dueDate || t("Tenggat belum disebut"))}
          </p>
        </>
      )}
      <div className="references">
        {item.references.map((turn) => (
          <button key={turn} type="button" className="button button-quiet" disabled={!transcriptTurns.has(turn)} onClick={() => onJump(turn)}>[T{turn}]</button>
        ))}
      </div>
      {error && <Notice className="notice notice-error" role="alert">{error}</Notice>}
    </article>
  );
}
