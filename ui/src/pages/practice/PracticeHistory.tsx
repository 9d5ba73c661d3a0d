// The saved practice runs: filtered by profile and plan, opened, compared two
// at a time, and deleted after the user confirms.
import { useEffect, useReducer, useRef } from "react";
import { practiceDeleteRun, practiceGetRun, practiceHistory } from "../../foundation/client/commands";
import type { Profile } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { historyQuery, historyScreen, openHistory } from "./history-state";
import type { PracticeRun } from "./run-records";

const shownDate = (locale: string, at: number) =>
  new Intl.DateTimeFormat(locale === "id-ID" ? "id-ID" : "en-US", { dateStyle: "medium", timeStyle: "short" }).format(new Date(at));

export function PracticeHistory(props: {
  profileId: string | null;
  planId: string | null;
  profiles: readonly Profile[];
  onOpen: (run: PracticeRun) => void;
  onBack: () => void;
}) {
  const tr = useTranslator();
  const { locale } = useLocale();
  const [state, dispatch] = useReducer(historyScreen, undefined, () => openHistory(props.profileId, props.planId));
  const request = useRef(0);
  const gone = useRef(false);
  useEffect(() => () => void (gone.current = true), []);

  const { profileId, planId } = historyQuery(state, props.planId);
  useEffect(() => {
    const asked = ++request.current;
    dispatch({ type: "busy" });
    practiceHistory(profileId, planId).then(
      (rows) => asked === request.current && !gone.current && dispatch({ type: "rows", rows }),
      (failure) => asked === request.current && !gone.current && dispatch({ type: "failed", error: scrubbedErrorText(failure) }),
    );
  }, [profileId, planId]);

  const act = async (work: () => Promise<void>) => {
    dispatch({ type: "busy" });
    try {
      await work();
    } catch (failure) {
      if (!gone.current) dispatch({ type: "failed", error: scrubbedErrorText(failure) });
    }
  };
  const getRun = async (id: string) => practiceGetRun(id);
  const open = (id: string) => act(async () => {
    const run = await getRun(id);
    if (!gone.current) props.onOpen(run);
  });
  const compare = () => act(async () => {
    const runs = await Promise.all(state.checked.map(getRun));
    if (!gone.current) dispatch({ type: "compared", runs });
  });
  const remove = (id: string) => act(async () => {
    await practiceDeleteRun(id);
    if (!gone.current) dispatch({ type: "deleted", id });
  });
  const title = (run: { position: string }) => (run.position !== "" ? run.position : tr("Latihan umum"));

  return (
    <main className="practice-history">
      <div className="practice-review-head">
        <div>
          <h1>{tr("Riwayat latihan")}</h1>
          <p>{tr("Buka hasil tersimpan atau bandingkan dua latihan.")}</p>
        </div>
        <button type="button" onClick={props.onBack}>{tr("Kembali")}</button>
      </div>
      <div className="practice-history-filters">
        <label>
          {pick(locale, "Filter profil", "Profile filter")}
          <select disabled={state.busy} value={state.profileFilter} onChange={(e) => dispatch({ type: "profile", profileId: e.target.value })}>
            <option value="">{tr("Semua profil")}</option>
            {props.profiles.map((p) => (
              <option key={p.id} value={p.id}>{p.jobTitle !== "" ? `${p.name} | ${p.jobTitle}` : p.name}</option>
            ))}
          </select>
        </label>
        {props.planId !== null && (
          <label className="practice-check">
            <input type="checkbox" disabled={state.busy} checked={state.planOnly}
              onChange={(e) => dispatch({ type: "planOnly", on: e.target.checked, setupProfileId: props.profileId })} />
            {tr("Rencana ini saja")}
          </label>
        )}
      </div>
      {state.error !== "" && <p className="practice-alert" role="alert">{state.error}</p>}
      {state.rows === null && state.error === "" && <p>{tr("Memuat riwayat…")}</p>}
      {state.rows?.length === 0 && <p>{tr("Belum ada hasil latihan tersimpan.")}</p>}
      {state.rows !== null && state.rows.length > 0 && (
        <>
          <ul className="practice-history-list">
            {state.rows.map((row) => {
              const checked = state.checked.includes(row.id);
              return (
                <li key={row.id} data-run={row.id}>
                  <input type="checkbox" aria-label={tr("Pilih untuk dibandingkan")} checked={checked}
                    disabled={state.busy || (!checked && state.checked.length >= 2)}
                    onChange={(e) => dispatch({ type: "check", id: row.id, on: e.target.checked })} />
                  <div className="practice-history-row">
                    <strong>{title(row)}{row.company !== "" ? ` | ${row.company}` : ""}</strong>
                    <small>{shownDate(locale, row.startedAt)} | {row.answerCount} {tr("jawaban")}</small>
                  </div>
                  {state.confirming === row.id ? (
                    <span className="practice-confirm" role="group">
                      <button type="button" className="danger" disabled={state.busy} onClick={() => void remove(row.id)}>{tr("Hapus hasil")}</button>
                      <button type="button" disabled={state.busy} onClick={() => dispatch({ type: "confirm", id: null })}>{tr("Batal")}</button>
                    </span>
                  ) : (
                    <span>
                      <button type="button" disabled={state.busy} onClick={() => void open(row.id)}>{tr("Buka")}</button>
                      <button type="button" disabled={state.busy} aria-label={tr("Hapus")} title={tr("Hapus")} onClick={() => dispatch({ type: "confirm", id: row.id })}>
                        {tr("Hapus")}
                      </button>
                    </span>
                  )}
                </li>
              );
            })}
          </ul>
          <button type="button" disabled={state.busy || state.checked.length !== 2} onClick={() => void compare()}>{tr("Bandingkan dua sesi")}</button>
        </>
      )}
      {state.compared.length === 2 && (
        <div className="practice-compare">
          {state.compared.map((run) => (
            <section key={run.id}>
              <h2>{title(run.setup)}</h2>
              <small>{shownDate(locale, run.startedAt)}</small>
              {run.turns.map((turn, i) => (
                <details key={i}>
                  <summary>{turn.question}</summary>
                  <p>{turn.answer}</p>
                  {run.feedback?.items[i] && <p className="practice-improvement">{run.feedback.items[i].improvement}</p>}
                </details>
              ))}
            </section>
          ))}
        </div>
      )}
    </main>
  );
}
