// The question bank inside the form: the user's own questions, a curated
// search, and the up to four questions the run must include. It starts afresh
// (lists, fields and error) whenever the profile or the language changes.
import { useEffect, useRef, useState } from "react";
import { practiceBank, practiceCuratedQuestions } from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import type { PracticeBankQuestion, PracticeSetup } from "./run-records";

export function BankPanel(props: {
  setup: PracticeSetup;
  selected: string[];
  onSelected: (selected: string[]) => void;
  disabled: boolean;
}) {
  const { locale } = useLocale();
  const tr = useTranslator();
  const [own, setOwn] = useState<PracticeBankQuestion[]>([]);
  const [curated, setCurated] = useState<PracticeBankQuestion[] | null>(null);
  const [stage, setStage] = useState("");
  const [draft, setDraft] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const generation = useRef(0);
  const { profileId, language } = props.setup;

  const run = async (call: () => Promise<PracticeBankQuestion[]>, into: (list: PracticeBankQuestion[]) => void): Promise<boolean> => {
    const asked = generation.current;
    setBusy(true);
    setError("");
    try {
      const list = await call();
      if (asked !== generation.current) return false;
      into(list);
      return true;
    } catch (failure) {
      if (asked === generation.current) setError(scrubbedErrorText(failure));
      return false;
    } finally {
      if (asked === generation.current) setBusy(false);
    }
  };
  useEffect(() => {
    generation.current += 1;
    setOwn([]);
    setCurated(null);
    setStage("");
    setDraft("");
    setError("");
    setBusy(false);
    void run(() => practiceBank(language, profileId), setOwn);
  }, [profileId, language]);

  const add = () => {
    if (draft.trim() === "" || busy || props.disabled) return;
    void run(() => practiceBank(language, profileId, draft), setOwn).then((ok) => ok && setDraft(""));
  };
  const searchCurated = () => {
    if (busy || props.disabled) return;
    void run(() => practiceCuratedQuestions(props.setup.company, props.setup.position, stage, language), setCurated);
  };
  const remove = (item: PracticeBankQuestion) =>
    void run(() => practiceBank(language, profileId, null, item.id), setOwn).then(
      (ok) => ok && props.onSelected(props.selected.filter((question) => question !== item.question)),
    );
  const toggle = (question: string, on: boolean) =>
    props.onSelected(on ? [...props.selected, question] : props.selected.filter((q) => q !== question));
  const locked = props.disabled || busy;
  const box = (item: PracticeBankQuestion) => {
    const checked = props.selected.includes(item.question);
    return (
      <label>
        <input
          type="checkbox"
          checked={checked}
          disabled={locked || (!checked && props.selected.length >= 4)}
          onChange={(e) => toggle(item.question, e.target.checked)}
        />
        <span>{item.question}</span>
      </label>
    );
  };
  return (
    <details className="practice-bank" open>
      <summary>
        {tr("Bank pertanyaan")} <span>{props.selected.length} / 4</span>
      </summary>
      <div className="practice-bank-add">
        <input
          aria-label={tr("Pertanyaan pribadi")}
          placeholder={tr("Tulis pertanyaan pribadi")}
          maxLength={350}
          value={draft}
          disabled={locked}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            // Enter adds the question; it must not submit the form around it.
            if (e.key !== "Enter") return;
            e.preventDefault();
            add();
          }}
        />
        <button type="button" disabled={locked || draft.trim() === ""} onClick={add}>
          {tr("Tambah")}
        </button>
      </div>
      {own.length > 0 && (
        <>
          <h4>{pick(locale, "Pertanyaan pribadi", "Personal questions")}</h4>
          <ul className="practice-bank-list">
            {own.map((item) => (
              <li key={item.id}>
                {box(item)}
                <button type="button" aria-label={tr("Hapus pertanyaan")} title={tr("Hapus pertanyaan")} disabled={locked} onClick={() => remove(item)}>
                  ×
                </button>
              </li>
            ))}
          </ul>
        </>
      )}
      <div className="practice-bank-add">
        <input
          aria-label={tr("Filter tahap wawancara")}
          placeholder={tr("Tahap wawancara (opsional)")}
          maxLength={100}
          value={stage}
          disabled={locked}
          onChange={(e) => setStage(e.target.value)}
          onKeyDown={(e) => {
            if (e.key !== "Enter") return;
            e.preventDefault();
            searchCurated();
          }}
        />
        <button type="button" disabled={locked} onClick={searchCurated}>
          {tr("Cari kurasi online")}
        </button>
      </div>
      {curated && (
        <>
          <h4>{tr("Hasil kurasi")}</h4>
          {curated.length === 0 && <p>{tr("Belum ada hasil untuk pencarian ini.")}</p>}
          <ul className="practice-bank-list">
            {curated.map((item) => (
              <li key={item.id}>
                {box(item)}
                <small>{[item.company, item.position, item.stage].filter((t) => t !== "").join(" | ")}</small>
              </li>
            ))}
          </ul>
        </>
      )}
      {error !== "" && <p className="practice-alert" role="alert">{error}</p>}
    </details>
  );
}
