// A one-line direction for the next answer.
import { Send, X } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { steerAnswer } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { useStore } from "../../foundation/store/use-store";
import { assistantConfig } from "../../foundation/stores/assistant-config";
import { liveSession, setGenerationError } from "../../foundation/stores/live-session";
import { directionEnabled, withoutRevisions } from "./conditions";
import { useDiscardOnContextChange } from "./context-change";

export const maxDirectionLength = 300;

export function AnswerDirection() {
  const t = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const enabled = useStore(liveSession, (s) => directionEnabled(s, config));
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  const [sending, setSending] = useState(false);
  const field = useRef<HTMLInputElement>(null);
  useDiscardOnContextChange(() => {
    setOpen(false);
    setText("");
  });
  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);

  if (withoutRevisions(config.mode)) return null;

  const send = async () => {
    if (!enabled || sending || text.trim() === "") return;
    setSending(true);
    try {
      await steerAnswer(text);
      setText("");
      setOpen(false);
    } catch (failure) {
      setGenerationError(scrubbedErrorText(failure));
    } finally {
      setSending(false);
    }
  };

  if (!open) {
    return (
      <button type="button" className="chip" disabled={!enabled} title={enabled ? undefined : t("Mulai sesi dan tunggu ucapan sumber; koneksi AI diperlukan")} onClick={() => setOpen(true)}>
        {t("Arahkan")}
      </button>
    );
  }
  return (
    <form className="status-editor" onSubmit={(e) => { e.preventDefault(); void send(); }}>
      <input
        ref={field}
        aria-label={t("Arahan jawaban berikutnya")}
        placeholder={t("Tekankan pengalaman backend…")}
        maxLength={maxDirectionLength}
        value={text}
        onChange={(e) => setText(e.target.value)}
      />
      <button type="submit" className="icon-chip" aria-label={t("Kirim arahan")} disabled={!enabled || sending || text.trim() === ""}>
        <Send size={13} aria-hidden="true" />
      </button>
      <button type="button" className="icon-chip" aria-label={t("Tutup arahan")} onClick={() => setOpen(false)}>
        <X size={13} aria-hidden="true" />
      </button>
    </form>
  );
}
