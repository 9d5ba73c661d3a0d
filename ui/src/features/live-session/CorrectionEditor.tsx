// Correcting the latest source speech before asking for an answer.
import { useEffect, useRef, useState } from "react";
import { correctLastTranscript } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { useStore } from "../../foundation/store/use-store";
import { liveSession, sessionFinalizing, setGenerationError } from "../../foundation/stores/live-session";
import { useBusyAction } from "../../foundation/use-busy-action";
import { correctionTarget } from "./conditions";
import { useDiscardOnContextChange } from "./context-change";

export const maxCorrectionLength = 12_000;

export function CorrectionEditor() {
  const t = useTranslator();
  const target = useStore(liveSession, correctionTarget);
  const finalizing = useStore(liveSession, sessionFinalizing);
  const [draft, setDraft] = useState<{ turnSeq: number; text: string } | null>(null);
  const { busy: saving, run } = useBusyAction(setGenerationError);
  const field = useRef<HTMLTextAreaElement>(null);
  useDiscardOnContextChange(() => setDraft(null));
  const editing = draft !== null;
  useEffect(() => {
    if (editing) field.current?.focus();
  }, [editing]);

  if (!target && !draft) return null;

  const save = async () => {
    if (!draft) return;
    await run(async () => {
      await correctLastTranscript(draft.turnSeq, draft.text);
      setDraft(null);
    });
  };

  if (!draft) {
    return (
      <button
        type="button"
        className="chip"
        disabled={finalizing}
        title={t("Koreksi ucapan sumber terakhir. Jawaban lama tidak otomatis dibuat ulang.")}
        onClick={() => target && setDraft({ turnSeq: target.turnSeq ?? 0, text: target.text })}
      >
        {t("Koreksi")}
      </button>
    );
  }
  return (
    <div className="status-editor">
      <textarea
        ref={field}
        aria-label={t("Koreksi ucapan sumber terakhir")}
        maxLength={maxCorrectionLength}
        value={draft.text}
        rows={2}
        onChange={(e) => setDraft({ ...draft, text: e.target.value })}
      />
      <button type="button" className="chip is-primary" disabled={saving || finalizing || draft.text.trim() === ""} title={t("Simpan koreksi; tidak meminta AI")} onClick={() => void save()}>
        {t("Simpan")}
      </button>
      <button type="button" className="chip" onClick={() => setDraft(null)}>{t("Batalkan koreksi")}</button>
    </div>
  );
}
