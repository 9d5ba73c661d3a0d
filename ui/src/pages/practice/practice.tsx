// The practice page: set-up, the interview room, the review and the history.
import { useEffect, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { Channel } from "../../foundation/client/channel";
import {
  practiceBank, practiceCancel, practiceCuratedQuestions, practiceDeleteRun, practiceFeedback, practiceFinish, practiceFollowUp,
  practiceGetRun, practiceHistory, practicePlan, practiceQuestions, practiceRecord, practiceSaveRun, practiceVoice,
} from "../../foundation/client/commands";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { mount } from "../../foundation/mount";
import { assistantConfig, isManagedAccess, loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { useStore } from "../../foundation/store/use-store";
import { usePageBoot } from "../../foundation/use-page-boot";
import { BrandMark } from "../../shell/BrandMark";
import { freshTracker, insertFollowUp, mayAskFollowUp, type FollowUpTracker } from "./follow-up-tracker";
import { isRepeatRequest } from "./repeat-request";
import {
  deliveryFigures, planIdOf, savedRun, type PracticeBankQuestion, type PracticeFeedbackItem, type PracticeRun,
  type PracticeRunSummary, type PracticeSetup, type PracticeTurn,
} from "./run-records";
import { chooseVoice, portraitVariant, type PortraitVariant } from "./voice-choice";
import "./practice.css";
import { platformText, platformTextIn } from "../../foundation/platform/platform-words";

type State = "setup" | "preparing" | "history" | "speaking" | "opening" | "recording" | "processing" | "ready" | "review";
const roomStates: State[] = ["speaking", "opening", "recording", "processing", "ready"];

const onDeviceVoices = () => (window as { __PARLUNE_IPC__?: { onDeviceVoices?: boolean } }).__PARLUNE_IPC__?.onDeviceVoices === true;

function newIdentity(): { id: string; startedAt: number } {
  return { id: crypto.randomUUID(), startedAt: Date.now() };
}

function Portrait({ speaking, variant }: { speaking: boolean; variant: PortraitVariant }) {
  return (
    <svg className="practice-portrait" viewBox="0 0 320 330" data-speaking={speaking} data-variant={variant} role="img" aria-hidden="true">
      {variant === "feminine" && <path d="M80 150 Q70 40 160 40 Q250 40 240 150 L250 260 L70 260 Z" fill="#3a2a22" />}
      <circle cx="160" cy="150" r="88" fill={variant === "neutral" ? "#1d2f4d" : "#d9b48f"} stroke="#5f7ea3" strokeWidth="3" />
      {variant === "neutral" && <path d="M70 150 Q70 58 160 58 Q250 58 250 150" fill="none" stroke="#96bfff" strokeWidth="10" />}
      <circle className="eye" cx="128" cy="140" r="9" fill="#e8f1ff" />
      <circle className="eye" cx="192" cy="140" r="9" fill="#e8f1ff" />
      {speaking ? (
        <ellipse className="mouth-open" cx="160" cy="192" rx="22" ry="12" fill="#0b1220" />
      ) : (
        <path d="M134 186 Q160 206 186 186" fill="none" stroke="#0b1220" strokeWidth="5" strokeLinecap="round" />
      )}
      <rect x="98" y="250" width="124" height="70" rx="30" fill="#28406a" />
    </svg>
  );
}

function BankPanel(props: {
  setup: PracticeSetup;
  selected: string[];
  onSelected: (selected: string[]) => void;
  disabled: boolean;
}) {
  const { locale } = useLocale();
  const [bank, setBank] = useState<PracticeBankQuestion[]>([]);
  const [curated, setCurated] = useState<PracticeBankQuestion[] | null>(null);
  const [stage, setStage] = useState("");
  const [draft, setDraft] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const { profileId, language } = props.setup;

  const run = async (call: () => Promise<PracticeBankQuestion[]>, into: (list: PracticeBankQuestion[]) => void = setBank) => {
    setBusy(true);
    setError("");
    try {
      into(await call());
    } catch (failure) {
      setError(scrubbedErrorText(failure));
    } finally {
      setBusy(false);
    }
  };
  useEffect(() => {
    setBank([]);
    void run(() => practiceBank(language, profileId) as unknown as Promise<PracticeBankQuestion[]>);
  }, [profileId, language]);

  const add = () => {
    if (draft.trim() === "") return;
    void run(() => practiceBank(language, profileId, draft) as unknown as Promise<PracticeBankQuestion[]>).then(() => setDraft(""));
  };
  const searchCurated = () =>
    void run(
      () => practiceCuratedQuestions(props.setup.company, props.setup.position, stage, language) as unknown as Promise<PracticeBankQuestion[]>,
      setCurated,
    );
  const toggle = (question: string, on: boolean) =>
    props.onSelected(on ? [...props.selected, question] : props.selected.filter((q) => q !== question));
  const locked = props.disabled || busy;
  return (
    <details className="practice-bank" open>
      <summary>
        {pick(locale, "Bank pertanyaan", "Question bank")} <span>{props.selected.length} / 4</span>
      </summary>
      <div className="practice-bank-add">
        <input
          aria-label={pick(locale, "Pertanyaan pribadi", "Personal question")}
          placeholder={pick(locale, "Tulis pertanyaan pribadi", "Write a personal question")}
          maxLength={350}
          value={draft}
          disabled={locked}
          onChange={(e) => setDraft(e.target.value)}
          onKeyDown={(e) => {
            // Enter adds the question; it must not submit the set-up form around it.
            if (e.key !== "Enter") return;
            e.preventDefault();
            add();
          }}
        />
        <button type="button" disabled={locked || draft.trim() === ""} onClick={add}>
          {pick(locale, "Tambah", "Add")}
        </button>
      </div>
      <ul className="practice-bank-list">
        {bank.map((item) => {
          const checked = props.selected.includes(item.question);
          return (
            <li key={item.id}>
              <label>
                <input
                  type="checkbox"
                  checked={checked}
                  disabled={locked || (!checked && props.selected.length >= 4)}
                  onChange={(e) => toggle(item.question, e.target.checked)}
                />
                <span>{item.question}</span>
              </label>
              <button
                type="button"
                aria-label={pick(locale, "Hapus pertanyaan", "Delete question")}
                disabled={locked}
                onClick={() =>
                  void run(() => practiceBank(language, profileId, null, item.id) as unknown as Promise<PracticeBankQuestion[]>).then(() =>
                    props.onSelected(props.selected.filter((q) => q !== item.question)),
                  )
                }
              >
                ×
              </button>
            </li>
          );
        })}
      </ul>
      <div className="practice-bank-add">
        <input
          aria-label={pick(locale, "Filter tahap wawancara", "Interview stage filter")}
          placeholder={pick(locale, "Tahap wawancara (opsional)", "Interview stage (optional)")}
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
          {pick(locale, "Cari kurasi online", "Search curated questions")}
        </button>
      </div>
      {curated && (
        <>
          <h4>{pick(locale, "Hasil kurasi", "Curated results")}</h4>
          {curated.length === 0 && <p>{pick(locale, "Belum ada hasil untuk pencarian ini.", "No curated questions matched.")}</p>}
          <ul className="practice-bank-list">
            {curated.map((item) => {
              const checked = props.selected.includes(item.question);
              return (
                <li key={item.id}>
                  <label>
                    <input
                      type="checkbox"
                      checked={checked}
                      disabled={locked || (!checked && props.selected.length >= 4)}
                      onChange={(e) => toggle(item.question, e.target.checked)}
                    />
                    <span>{item.question}</span>
                  </label>
                  <small>{[item.company, item.position, item.stage].filter((t) => t !== "").join(" | ")}</small>
                </li>
              );
            })}
          </ul>
        </>
      )}
      {error !== "" && <p className="practice-alert" role="alert">{error}</p>}
    </details>
  );
}

function verdictText(locale: string, item: PracticeFeedbackItem): string {
  const l = locale as "id-ID";
  switch (item.verdict) {
    case "answersQuestion": return pick(l, "Menjawab pertanyaan", "Answers the question");
    case "partial": return pick(l, "Jawaban belum lengkap", "Incomplete answer");
    case "notAnswering": return pick(l, "Belum menjawab pertanyaan", "Does not answer the question");
    default: return pick(l, "Masukan sebelumnya", "Previous feedback");
  }
}

function PracticeRoomPage() {
  const { locale } = useLocale();
  const config = useStore(assistantConfig, (s) => s.config);
  const profileList = useStore(profiles, (s) => s.profiles);
  const managed = isManagedAccess(config);
  const planId = planIdOf(window.location.search);

  const [setup, setSetup] = useState<PracticeSetup>({
    language: locale === "id-ID" ? "id" : "en", focus: "general", position: "", company: "",
    profileId: null, planId: null, analysis: null,
  });
  const [selected, setSelected] = useState<string[]>([]);
  const [state, setState] = useState<State>("setup");
  const [questions, setQuestions] = useState<string[]>([]);
  const [standard, setStandard] = useState(false);
  const [index, setIndex] = useState(0);
  const [turns, setTurns] = useState<PracticeTurn[]>([]);
  const [previous, setPrevious] = useState(new Map<number, string>());
  const [retry, setRetry] = useState<number | null>(null);
  const [feedback, setFeedback] = useState<PracticeRun["feedback"]>(null);
  const [feedbackBusy, setFeedbackBusy] = useState(false);
  const [identity, setIdentity] = useState(newIdentity);
  const [planLoading, setPlanLoading] = useState(planId !== null);
  const [voiceChoice, setVoiceChoice] = useState<"online" | "windows">("online");
  const [speaking, setSpeaking] = useState(false);
  const [variant, setVariant] = useState<PortraitVariant>("neutral");
  const [note, setNote] = useState("");
  const [notice, setNotice] = useState("");
  const [level, setLevel] = useState(0);
  const [captions, setCaptions] = useState(true);
  const [camera, setCamera] = useState(false);
  const [cameraFailed, setCameraFailed] = useState(false);
  const [saved, setSaved] = useState(false);
  const [history, setHistory] = useState<PracticeRunSummary[]>([]);
  const [compare, setCompare] = useState<PracticeRun[]>([]);
  const tracker = useRef<FollowUpTracker>(freshTracker());
  const flags = useRef({ end: false, cancel: false });
  const voiceCache = useRef(new Map<string, Blob>());
  const videoRef = useRef<HTMLVideoElement>(null);
  const t = (id: string, en: string) => pick(locale, id, en);
  const inRoom = roomStates.includes(state);
  const current = retry !== null ? (turns[retry]?.question ?? "") : (questions[index] ?? "");

  useEffect(() => {
    loadProfiles().catch((failure) => setNotice(scrubbedErrorText(failure)));
    if (planId === null) return;
    practicePlan(planId)
      .then((plan) => {
        const loaded = plan as unknown as PracticeSetup;
        setSetup((form) => ({ ...loaded, language: loaded.language === "" ? form.language : loaded.language }));
      })
      .catch((failure) => setNotice(scrubbedErrorText(failure)))
      .finally(() => setPlanLoading(false));
  }, []);

  // The camera runs only in the room, video only.
  useEffect(() => {
    if (!camera || !inRoom) return;
    let stream: MediaStream | null = null;
    let gone = false;
    navigator.mediaDevices
      ?.getUserMedia({ video: true, audio: false })
      .then((s) => {
        stream = s;
        if (gone) s.getTracks().forEach((track) => track.stop());
        else if (videoRef.current) videoRef.current.srcObject = s;
        setCameraFailed(false);
      })
      .catch(() => setCameraFailed(true));
    if (!navigator.mediaDevices) setCameraFailed(true);
    return () => {
      gone = true;
      stream?.getTracks().forEach((track) => track.stop());
    };
  }, [camera, inRoom]);

  const goToReview = (answered: PracticeTurn[]) => {
    setCamera(false);
    setNote("");
    setRetry(null);
    setFeedback(null);
    setState("review");
    if (answered.length > 0) void requestFeedback(answered);
  };
  const endWithout = (answered: PracticeTurn[]) => {
    if (answered.length > 0) goToReview(answered);
    else {
      setCamera(false);
      setNote("");
      setRetry(null);
      setState("setup");
    }
  };

  const requestFeedback = async (answered: PracticeTurn[]) => {
    setFeedbackBusy(true);
    try {
      setFeedback((await practiceFeedback(answered as never, setup.language)) as unknown as PracticeRun["feedback"]);
    } catch (failure) {
      setNotice(scrubbedErrorText(failure));
    } finally {
      setFeedbackBusy(false);
    }
  };

  // Speaking the current question: the natural voice, else a system voice.
  useEffect(() => {
    if (state !== "speaking" || current === "") return;
    let over = false;
    let audio: HTMLAudioElement | null = null;
    const synth = typeof speechSynthesis === "undefined" ? null : speechSynthesis;
    const stopAll = () => {
      audio?.pause();
      synth?.cancel();
    };
    const done = () => {
      if (over) return;
      over = true;
      setSpeaking(false);
      void record();
    };
    const unavailable = () => {
      if (over) return;
      over = true;
      stopAll();
      setSpeaking(false);
      setVariant("neutral");
      setNote(t("Suara belum tersedia. Baca pertanyaannya, lalu mulai menjawab.", "Voice is unavailable. Read the question, then start answering."));
      setState("ready");
    };
    const systemVoice = () => {
      if (over) return;
      audio?.pause();
      const voice = synth ? chooseVoice(synth.getVoices(), setup.language, onDeviceVoices()) : null;
      if (!synth || !voice) return unavailable();
      const utterance = new SpeechSynthesisUtterance(current);
      utterance.voice = voice;
      utterance.lang = setup.language === "id" ? "id-ID" : "en-US";
      utterance.rate = 0.93;
      utterance.onstart = () => {
        setVariant(portraitVariant(voice.name));
        setSpeaking(true);
      };
      utterance.onend = done;
      utterance.onerror = unavailable;
      synth.speak(utterance);
    };
    const online = async () => {
      if (managed || voiceChoice === "windows") return systemVoice();
      try {
        const key = `${setup.language}:${current}`;
        let wav = voiceCache.current.get(key);
        if (!wav) {
          const bytes = (await practiceVoice(setup.language, current)) as unknown as ArrayBuffer;
          if (voiceCache.current.size >= 5) voiceCache.current.clear();
          wav = new Blob([bytes], { type: "audio/wav" });
          voiceCache.current.set(key, wav);
        }
        if (over) return;
        audio = new Audio(URL.createObjectURL(wav));
        audio.onplaying = () => {
          setVariant("neutral");
          setSpeaking(true);
        };
        audio.onended = done;
        audio.onerror = systemVoice;
        await audio.play();
      } catch {
        systemVoice();
      }
    };
    const guard = setTimeout(unavailable, 40_000);
    void online();
    return () => {
      over = true;
      clearTimeout(guard);
      stopAll();
    };
  }, [state, current]);

  const record = async () => {
    flags.current = { end: false, cancel: false };
    setLevel(0);
    setNotice("");
    setNote("");
    setState("opening");
    const meter = new Channel<number>();
    let live = true;
    meter.onmessage = (value) => {
      if (!live) return;
      if (value < 0) setState("processing");
      else setState((s) => (s === "opening" ? "recording" : s));
      setLevel(Math.max(0, value));
    };
    const question = current;
    const retryAt = retry;
    try {
      const recording = (await practiceRecord(setup.language, meter)) as unknown as { answer: string; delivery: PracticeTurn["delivery"] } | null;
      live = false;
      const { end, cancel } = flags.current;
      if (cancel || (recording !== null && isRepeatRequest(recording.answer))) {
        flags.current.cancel = false;
        if (end) endWithout(turns);
        else setState("speaking");
        return;
      }
      if (recording === null) {
        if (end) endWithout(turns);
        else {
          setNote(t("Saya belum mendengar jawaban Anda. Bisa diulangi?", "I didn’t catch your answer. Could you say it again?"));
          setState("ready");
        }
        return;
      }
      const turn: PracticeTurn = { question, answer: recording.answer, delivery: recording.delivery };
      if (retryAt !== null) {
        setPrevious((map) => new Map(map).set(retryAt, turns[retryAt].answer));
        const replaced = turns.map((each, i) => (i === retryAt ? turn : each));
        setTurns(replaced);
        setSaved(false);
        goToReview(replaced);
        return;
      }
      const answered = [...turns, turn];
      setTurns(answered);
      if (end || index === questions.length - 1) return goToReview(answered);
      let list = questions;
      if (mayAskFollowUp(tracker.current, index)) {
        setState("processing");
        const followUp = await practiceFollowUp(setup.language, setup.focus, answered.slice(-3) as never, questions.slice(index + 1)).catch(() => null);
        const grown = insertFollowUp(questions, index, typeof followUp === "string" ? followUp : null, tracker.current);
        if (grown) {
          list = grown.questions;
          tracker.current = grown.tracker;
          setQuestions(list);
        }
      }
      setIndex(index + 1);
      setState("speaking");
    } catch (failure) {
      live = false;
      if (flags.current.cancel) {
        flags.current.cancel = false;
        setState("speaking");
      } else {
        setNotice(scrubbedErrorText(failure));
        setState("ready");
      }
    }
  };

  const finish = () => {
    flags.current.end = true;
    setState("processing");
    practiceFinish().catch((failure) => {
      setNotice(scrubbedErrorText(failure));
      setState("recording");
    });
  };
  const repeat = () => {
    setNote("");
    if (state === "ready") setState("speaking");
    else if (state === "recording" && !flags.current.cancel) {
      flags.current.cancel = true;
      setState("processing");
      practiceCancel().catch((failure) => {
        if (!flags.current.cancel) return;
        flags.current.cancel = false;
        setNotice(scrubbedErrorText(failure));
        setState("recording");
      });
    }
  };
  const end = () => {
    setSpeaking(false);
    if (state === "recording") finish();
    else endWithout(turns);
  };

  const start = async () => {
    setNotice("");
    setNote("");
    setState("preparing");
    try {
      const set = (await practiceQuestions(setup as never, selected)) as unknown as { questions: string[]; standardQuestions: boolean };
      setQuestions(set.questions);
      setStandard(set.standardQuestions);
      setIdentity(newIdentity());
      setSaved(false);
      setVariant("neutral");
      voiceCache.current.clear();
      setTurns([]);
      setPrevious(new Map());
      setRetry(null);
      setFeedback(null);
      setIndex(0);
      tracker.current = freshTracker();
      setState("speaking");
    } catch (failure) {
      setNotice(scrubbedErrorText(failure));
      setState("setup");
    }
  };

  const openHistory = async () => {
    setState("history");
    setCompare([]);
    try {
      setHistory((await practiceHistory(setup.profileId, null)) as unknown as PracticeRunSummary[]);
    } catch (failure) {
      setNotice(scrubbedErrorText(failure));
    }
  };
  const save = async () => {
    try {
      await practiceSaveRun(savedRun(identity, setup, turns, previous, feedback) as never);
      setSaved(true);
    } catch (failure) {
      setNotice(scrubbedErrorText(failure));
    }
  };

  const changeSetup = (change: Partial<PracticeSetup>) => setSetup((form) => ({ ...form, ...change }));
  const blocked = state === "preparing" || planLoading;

  return (
    <div className="practice-page personal-room">
      <header className="practice-header">
        <BrandMark size={26} />
        <span className="practice-title">{t("Latihan wawancara", "Interview practice")}</span>
        <span className="practice-badge">Beta</span>
        <span className="practice-visible">{t("Terlihat saat berbagi layar", "Visible when screen sharing")}</span>
      </header>
      {notice !== "" && <p className="practice-alert" role="alert">{notice}</p>}

      {(state === "setup" || state === "preparing") && (
        <form
          className="practice-setup"
          onSubmit={(e) => {
            e.preventDefault();
            if (state === "setup" && !planLoading) void start();
          }}
        >
          <div className="practice-setup-head">
            <h1>{t("Siapkan latihan Anda", "Set up your practice")}</h1>
            <p>{t("Empat pertanyaan utama dan maksimal dua pertanyaan lanjutan.", "Four main questions and up to two follow-ups.")}</p>
          </div>
          <label>
            {t("Posisi", "Role")}
            <input maxLength={160} disabled={blocked} placeholder={t("Contoh: Data Engineer", "Example: Data Engineer")}
              value={setup.position} onChange={(e) => changeSetup({ position: e.target.value, analysis: null })} />
          </label>
          <label>
            {t("Perusahaan (opsional)", "Company (optional)")}
            <input maxLength={160} disabled={blocked} value={setup.company}
              onChange={(e) => changeSetup({ company: e.target.value, analysis: null })} />
          </label>
          <label>
            {t("Bahasa wawancara", "Interview language")}
            <select disabled={blocked} value={setup.language}
              onChange={(e) => { setSelected([]); changeSetup({ language: e.target.value }); }}>
              <option value="id">Indonesia</option>
              <option value="en">English</option>
            </select>
          </label>
          <label>
            {t("Skenario", "Scenario")}
            <select disabled={blocked} value={setup.focus} onChange={(e) => changeSetup({ focus: e.target.value, analysis: null })}>
              <option value="general">{t("Seleksi HR", "Recruiter screening")}</option>
              <option value="behavioral">{t("Wawancara dengan calon atasan", "Hiring manager interview")}</option>
              <option value="technical">{t("Wawancara teknis", "Technical interview")}</option>
            </select>
          </label>
          <label>
            {t("Profil (opsional)", "Profile (optional)")}
            <select disabled={blocked} value={setup.profileId ?? ""}
              onChange={(e) => {
                const profile = profileList.find((p) => p.id === e.target.value);
                setSelected([]);
                changeSetup({
                  profileId: profile?.id ?? null, planId: null, analysis: null,
                  position: setup.position === "" && profile ? profile.jobTitle : setup.position,
                });
              }}>
              <option value="">{t("Tanpa profil", "No profile")}</option>
              {profileList.map((p) => (
                <option key={p.id} value={p.id}>{p.jobTitle !== "" ? `${p.name} | ${p.jobTitle}` : p.name}</option>
              ))}
            </select>
          </label>
          {!managed && (
            <label>
              {t("Suara pewawancara", "Interviewer voice")}
              <select disabled={blocked} value={voiceChoice} onChange={(e) => setVoiceChoice(e.target.value as "online" | "windows")}>
                <option value="online">Natural (online)</option>
                <option value="windows">{t(platformText("systemVoice"), platformTextIn("systemVoice", "en-US"))}</option>
              </select>
            </label>
          )}
          {setup.analysis && (
            <div className="practice-topics">
              <strong>{t("Topik dari analisis lowongan", "Topics from job analysis")}</strong>
              <ul>{setup.analysis.topics.map((topic) => <li key={topic}>{topic}</li>)}</ul>
              <button type="button" onClick={() => changeSetup({ analysis: null })}>{t("Lepaskan", "Remove")}</button>
            </div>
          )}
          <BankPanel setup={setup} selected={selected} onSelected={setSelected} disabled={blocked} />
          <p className="practice-footer">
            {managed
              ? t("Layanan AI langganan memproses konteks, audio, dan jawaban latihan Anda.", "The managed AI service processes your practice context, audio and answers.")
              : t("Latihan memakai API pribadi. Audio mikrofon tetap di perangkat jika transkripsi lokal dipilih.", "Practice uses your own API. Microphone audio stays on the device when local transcription is selected.") +
                (voiceChoice === "online" ? t(" Suara natural mengirim teks pertanyaan dan bisa memakai kuota API Anda.", " Natural voice sends question text and may use your API allowance.") : "")}
          </p>
          <div className="practice-actions">
            <button type="button" disabled={blocked} onClick={() => void openHistory()}>{t("Riwayat latihan", "Practice history")}</button>
            <button type="submit" className="primary" disabled={blocked}>
              {state === "preparing" ? t("Menyiapkan pertanyaan", "Preparing questions") : t("Mulai latihan", "Start practice")}
            </button>
          </div>
        </form>
      )}

      {inRoom && (
        <main className="practice-room-view">
          <div className="practice-room-line">
            <span>{retry !== null ? t("Ulangi jawaban", "Retry answer") : t("Pertanyaan", "Question")} {(retry ?? index) + 1} / {questions.length}</span>
            <span>{[setup.position, setup.company].filter((s) => s !== "").join(" | ")}</span>
            {standard && (
              <span className="practice-badge" title={t("AI belum menyiapkan pertanyaan khusus untuk sesi ini.", "AI did not prepare personalized questions for this session.")}>
                {t("Pertanyaan standar", "Standard questions")}
              </span>
            )}
            <span>{setup.language === "id" ? "Indonesia" : "English"}</span>
          </div>
          <div className="practice-room">
            <section className={`practice-tile interviewer${speaking ? " is-speaking" : ""}`} aria-label={t("Pewawancara AI", "AI interviewer")}>
              <Portrait speaking={speaking} variant={variant} />
              <span className="practice-tile-name">{t("Pewawancara AI", "AI interviewer")}</span>
            </section>
            <section className={`practice-tile user${state === "recording" ? " is-active" : ""}`} aria-label={t("Pratinjau kamera Anda", "Your camera preview")}>
              {camera && !cameraFailed ? (
                <video ref={videoRef} className="practice-camera" autoPlay muted playsInline />
              ) : (
                <div className="practice-you">
                  <span>{t("Anda", "You")}</span>
                  {camera && cameraFailed && <span>{t("Kamera tidak tersedia", "Camera unavailable")}</span>}
                </div>
              )}
              {state === "recording" && (
                <div className="practice-meter" role="meter" aria-label={t("Level mikrofon", "Microphone level")}
                  aria-valuemin={0} aria-valuemax={1} aria-valuenow={Math.min(1, 2 * Math.sqrt(level))}>
                  <div className="practice-meter-fill" style={{ width: `${Math.min(1, 2 * Math.sqrt(level)) * 100}%` }} />
                </div>
              )}
            </section>
          </div>
          {(captions || state === "ready") && (
            <div className="practice-question" aria-live="polite">
              <div className="practice-question-text">{current}</div>
              {note !== "" && <div className="practice-note">{note}</div>}
            </div>
          )}
          <div className="practice-status">
            {state === "opening" ? t("Membuka mikrofon", "Opening microphone")
              : state === "processing" ? t("Memproses jawaban", "Processing answer")
              : state === "speaking" ? (speaking ? t("Pewawancara berbicara", "Interviewer speaking") : t("Menyiapkan suara", "Preparing voice"))
              : state === "recording" ? t("Giliran Anda", "Your turn") : t("Siap menjawab", "Ready to answer")}
          </div>
          <div className="practice-controls">
            <button type="button" aria-pressed={camera} onClick={() => setCamera(!camera)}>{t("Kamera", "Camera")}</button>
            <button type="button" aria-pressed={captions} onClick={() => setCaptions(!captions)}>{t("Teks", "Captions")}</button>
            {(state === "ready" || state === "recording") && <button type="button" onClick={repeat}>{t("Ulangi pertanyaan", "Repeat question")}</button>}
            {state === "ready" && <button type="button" className="primary" onClick={() => void record()}>{t("Mulai menjawab", "Start answering")}</button>}
            {state === "recording" && <button type="button" className="primary" onClick={finish}>{t("Selesai menjawab", "Finish answer")}</button>}
            <button type="button" disabled={!["recording", "ready", "speaking"].includes(state)} onClick={end}>{t("Akhiri", "End")}</button>
          </div>
        </main>
      )}

      {state === "review" && (
        <main className="practice-review">
          <h1>{t("Ulasan latihan", "Practice review")}</h1>
          {feedbackBusy && <p className="practice-status">{t("AI sedang mengulas jawaban Anda", "AI is reviewing your answers")}</p>}
          {turns.map((turn, i) => {
            const item = feedback?.items[i];
            const figures = turn.delivery ? deliveryFigures(turn.delivery) : null;
            return (
              <article key={i} className="practice-review-turn">
                <h2>{turn.question}</h2>
                <p className="practice-answer">{turn.answer}</p>
                {figures && (
                  <p className="practice-figures">
                    {figures.length} · {t("bicara", "speaking")} {figures.speechShare}% · {t("jeda panjang", "long pauses")} {figures.pauses}
                  </p>
                )}
                {item && (
                  <div className="practice-feedback">
                    <strong>{verdictText(locale, item)}</strong>
                    {item.strength !== "" && <p>{item.strength}{item.evidence && <q>{item.evidence}</q>}</p>}
                    <p>{item.improvement}</p>
                  </div>
                )}
                <button type="button" onClick={() => { setRetry(i); setState("speaking"); }}>{t("Ulangi", "Retry")}</button>
              </article>
            );
          })}
          <div className="practice-actions">
            <button type="button" disabled={feedbackBusy || turns.length === 0} onClick={() => void requestFeedback(turns)}>{t("Perbarui masukan", "Refresh feedback")}</button>
            <button type="button" className="primary" disabled={saved || turns.length === 0} onClick={() => void save()}>
              {saved ? t("Tersimpan", "Saved") : t("Simpan latihan", "Save practice")}
            </button>
            <button type="button" onClick={() => void openHistory()}>{t("Riwayat latihan", "Practice history")}</button>
            <button type="button" onClick={() => setState("setup")}>{t("Latihan baru", "New practice")}</button>
          </div>
        </main>
      )}

      {state === "history" && (
        <main className="practice-history">
          <h1>{t("Riwayat latihan", "Practice history")}</h1>
          {history.length === 0 && <p>{t("Belum ada latihan tersimpan.", "No saved practice yet.")}</p>}
          <ul>
            {history.map((run) => (
              <li key={run.id}>
                <span>{[run.position, run.company].filter((s) => s !== "").join(" | ") || t("Latihan", "Practice")}</span>
                <span>{new Date(run.startedAt).toLocaleString(locale)}</span>
                <span>{run.answerCount} {t("jawaban", "answers")}</span>
                <button type="button" onClick={() => void practiceGetRun(run.id).then((r) => {
                  const opened = r as unknown as PracticeRun;
                  setIdentity({ id: opened.id, startedAt: opened.startedAt });
                  setSetup(opened.setup);
                  setTurns(opened.turns);
                  setPrevious(new Map(opened.previous.map((p) => [p.turn, p.answer])));
                  setFeedback(opened.feedback);
                  setSaved(true);
                  setState("review");
                }).catch((failure) => setNotice(scrubbedErrorText(failure)))}>{t("Buka", "Open")}</button>
                <button type="button" onClick={() => void practiceGetRun(run.id).then((r) =>
                  setCompare((pair) => [...pair.slice(-1), r as unknown as PracticeRun])).catch((failure) => setNotice(scrubbedErrorText(failure)))}>
                  {t("Bandingkan", "Compare")}
                </button>
                <button type="button" onClick={() => void practiceDeleteRun(run.id).then(openHistory).catch((failure) => setNotice(scrubbedErrorText(failure)))}>
                  {t("Hapus", "Delete")}
                </button>
              </li>
            ))}
          </ul>
          {compare.length === 2 && (
            <div className="practice-compare">
              {compare.map((run) => (
                <section key={run.id}>
                  <h2>{new Date(run.startedAt).toLocaleString(locale)}</h2>
                  {run.turns.map((turn, i) => <p key={i}><strong>{turn.question}</strong> {turn.answer}</p>)}
                </section>
              ))}
            </div>
          )}
          <button type="button" onClick={() => setState("setup")}>{t("Kembali", "Back")}</button>
        </main>
      )}
    </div>
  );
}

/** Opened in an ordinary browser: the room as a still picture, nothing called. */
function PracticePreview() {
  const { locale } = useLocale();
  const [room, setRoom] = useState(false);
  const t = (id: string, en: string) => pick(locale, id, en);
  return (
    <div className="practice-page personal-room">
      <header className="practice-header">
        <BrandMark size={26} />
        <span className="practice-title">{t("Latihan wawancara", "Interview practice")}</span>
      </header>
      <p className="practice-footer">{t("Pratinjau tampilan. Kamera, mikrofon, dan AI belum diaktifkan.", "Interface preview. Camera, microphone and AI are not active.")}</p>
      {room ? (
        <div className="practice-question">
          <div className="practice-question-text">
            {t("Ceritakan tentang diri Anda dan pengalaman yang relevan dengan posisi ini.", "Tell me about yourself and the experience you would bring to this role.")}
          </div>
          <button type="button" disabled>Coming soon</button>
          <button type="button" disabled>{t("Buka overlay", "Open overlay")}</button>
        </div>
      ) : (
        <button type="button" onClick={() => setRoom(true)}>{t("Lihat ruang latihan", "Preview practice room")}</button>
      )}
    </div>
  );
}

const boot = () => loadAssistantConfig();

function PracticePage() {
  const { ready, error, retry } = usePageBoot(boot);
  if (!insideDesktop()) return <PracticePreview />;
  if (!ready) {
    return error ? (
      <div className="practice-page">
        <p className="practice-alert" role="alert">{scrubbedErrorText(error)}</p>
        <button type="button" onClick={retry}>Retry</button>
      </div>
    ) : null;
  }
  return <PracticeRoomPage />;
}

mount(<PracticePage />);
