// The meeting board of one stored session: decisions, tasks and open
// questions, each confirmed by a save of the user.
import { useState } from "react";
import { meetingItemDelete, meetingItemSave } from "../../../foundation/client/commands";
import type { Json } from "../../../foundation/client/records";
import { scrubbedErrorText } from "../../../foundation/i18n/error-text";
import { pick, useLocale } from "../../../foundation/i18n/use-locale";
import { boardCounts, boardGroups, clip, itemLimits, newMeetingItem, type BoardFilter, type MeetingItem, type MeetingItemKind } from "./board";

type JsonRecord = { [key: string]: Json };

interface Props {
  sessionId: string;
  items: MeetingItem[];
  transcriptTurns: ReadonlySet<number>;
  onChanged: () => void;
  onJump: (turn: number) => void;
}

export function MeetingBoard({ sessionId, items, transcriptTurns, onChanged, onJump }: Props) {
  const { locale } = useLocale();
  const [filter, setFilter] = useState<BoardFilter>("all");
  const [adding, setAdding] = useState<MeetingItem | null>(null);
  const counts = boardCounts(items);
  const groups = boardGroups(items, filter);
  const kindLabel: Record<MeetingItemKind, string> = {
    decision: pick(locale, "Keputusan", "Decisions"),
    action: pick(locale, "Tugas", "Tasks"),
    question: pick(locale, "Pertanyaan terbuka", "Open questions"),
  };
  const filters: Array<[BoardFilter, string]> = [
    ["all", pick(locale, "Semua", "All")],
    ["review", pick(locale, "Perlu ditinjau", "Needs review")],
    ["open", pick(locale, "Tugas terbuka", "Open tasks")],
  ];
  return (
    <section className="meeting-board" aria-label={pick(locale, "Hasil rapat", "Meeting notes")}>
      <header className="board-head">
        <h3>{pick(locale, "Hasil rapat", "Meeting notes")}</h3>
        <button type="button" className="button button-secondary" onClick={() => setAdding(newMeetingItem(sessionId))}>
          {pick(locale, "Tambah", "Add")}
        </button>
      </header>
      <p className="hint">{pick(locale, "Saran AI perlu ditinjau. Simpan perubahan untuk mengonfirmasi.", "Review AI suggestions and save your changes to confirm.")}</p>
      <div className="segmented" role="group" aria-label={pick(locale, "Filter hasil rapat", "Filter meeting notes")}>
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
            ? pick(locale, "Tidak ada item untuk filter ini.", "No items match this filter.")
            : pick(locale, "Belum ada hasil rapat. Tambahkan catatan sendiri atau gunakan Perbarui rangkuman dari transkrip tersimpan.", "No meeting notes yet. Add your own notes or use Update summary with the saved transcript.")}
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
  const { locale } = useLocale();
  const [editing, setEditing] = useState(startEditing);
  const [draft, setDraft] = useState(item);
  const [confirming, setConfirming] = useState(false);
  const [error, setError] = useState("");
  const run = (work: () => Promise<unknown>, after: () => void) => {
    setError("");
    work().then(after, (failure: unknown) => setError(scrubbedErrorText(failure)));
  };
  const save = (next: MeetingItem) => run(() => meetingItemSave(next as unknown as JsonRecord), () => { setEditing(false); onSaved(); });
  const blank = draft.text.trim() === "";
  const notSpecified = pick(locale, "Belum disebut", "Not specified");
  return (
    <article className="meeting-item">
      <div className="item-row">
        <label className="check">
          <input type="checkbox" checked={item.done} disabled={item.text.trim() === ""} onChange={(e) => save({ ...item, done: e.target.checked })} />
          <span className="sr-only">{pick(locale, "Tandai item selesai", "Mark item complete")}</span>
        </label>
        <span className={item.reviewed ? "badge badge-ok" : "badge badge-warn"}>
          {item.reviewed ? pick(locale, "Ditinjau", "Reviewed") : pick(locale, "Perlu ditinjau", "Needs review")}
        </span>
        <button type="button" className="button button-quiet" onClick={() => (editing && onClose ? onClose() : setEditing(!editing))}>
          {editing ? pick(locale, "Tutup", "Dismiss") : "Edit"}
        </button>
        {item.text !== "" && (
          <button type="button" className="button button-quiet" aria-label={pick(locale, "Hapus item rapat", "Delete meeting item")} onClick={() => setConfirming(true)}>×</button>
        )}
      </div>
      {confirming && (
        <div className="confirm">
          <span>{pick(locale, "Hapus item?", "Delete this item?")}</span>
          <button type="button" className="button button-danger" onClick={() => run(() => meetingItemDelete(item.id, item.sessionId), onSaved)}>{pick(locale, "Hapus", "Delete")}</button>
          <button type="button" className="button button-secondary" onClick={() => setConfirming(false)}>{pick(locale, "Batal", "Cancel")}</button>
        </div>
      )}
      {editing ? (
        <div className="item-editor">
          <select aria-label={pick(locale, "Jenis item rapat", "Meeting item type")} value={draft.kind} onChange={(e) => setDraft({ ...draft, kind: e.target.value as MeetingItemKind })}>
            {(Object.keys(kindLabel) as MeetingItemKind[]).map((kind) => <option key={kind} value={kind}>{kindLabel[kind]}</option>)}
          </select>
          <textarea aria-label={pick(locale, "Isi item rapat", "Meeting item text")} value={draft.text} onChange={(e) => setDraft({ ...draft, text: clip(e.target.value, itemLimits.text) })} />
          <input aria-label={pick(locale, "Penanggung jawab", "Owner")} placeholder={notSpecified} value={draft.owner} onChange={(e) => setDraft({ ...draft, owner: clip(e.target.value, itemLimits.owner) })} />
          <input aria-label={pick(locale, "Tenggat", "Due date")} placeholder={notSpecified} value={draft.dueDate} onChange={(e) => setDraft({ ...draft, dueDate: clip(e.target.value, itemLimits.dueDate) })} />
          <button type="button" className="button button-primary" disabled={blank} onClick={() => save(draft)}>{pick(locale, "Simpan & tinjau", "Save & review")}</button>
        </div>
      ) : (
        <>
          <p className="item-text">{item.text}</p>
          <p className="item-meta">
            {(item.owner || pick(locale, "Penanggung jawab belum disebut", "Owner not specified")) + " | " + (item.dueDate || pick(locale, "Tenggat belum disebut", "Due date not specified"))}
          </p>
        </>
      )}
      <div className="references">
        {item.references.map((turn) => (
          <button key={turn} type="button" className="button button-quiet" disabled={!transcriptTurns.has(turn)} onClick={() => onJump(turn)}>[T{turn}]</button>
        ))}
      </div>
      {error && <p className="item-error" role="alert">{error}</p>}
    </article>
  );
}
