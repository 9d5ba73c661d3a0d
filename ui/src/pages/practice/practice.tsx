// The practice page: one run state moved by the room's actions, the commands
// that feed it, and the view of its phase.
import { useEffect, useReducer, useRef, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { onDataWipe } from "../../foundation/data-wipe";
import { Channel } from "../../foundation/client/channel";
import { Notice } from "../../foundation/controls/notice/Notice";
import {
  practiceCancel, practiceFeedback, practiceFinish, practiceFollowUp, practicePlan, practiceQuestions, practiceRecord, practiceSaveRun,
  practiceVoice,
} from "../../foundation/client/commands";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import { pick, useLocale } from "../../foundation/i18n/use-locale";
import { mount } from "../../foundation/mount";
import { assistantConfig, isManagedAccess, loadAssistantConfig } from "../../foundation/stores/assistant-config";
import { loadProfiles, profiles } from "../../foundation/stores/profiles";
import { useStore } from "../../foundation/store/use-store";
import { usePageBoot } from "../../foundation/use-page-boot";
import { BrandMark } from "../../shell/BrandMark";
import { installPageTexts } from "../dictionary";
import { usePageEvents } from "../page-events/use-page-events";
import { PracticeHistory } from "./PracticeHistory";
import { currentQuestion, initialRoom, practiceRoom, runToSave, wantsFollowUp, type PracticeRoom } from "./practice-room";
import { speakQuestion } from "./question-voice";
import { isRepeatRequest } from "./repeat-request";
import { ReviewView } from "./ReviewView";
import { RoomView } from "./RoomView";
import { planIdOf, type PracticeTurn } from "./run-records";
import { SetupView } from "./SetupView";
import { useRoomMedia } from "./use-room-media";
import "./practice.css";

installPageTexts();

const onDeviceVoices = () => (window as { __PARLUNE_IPC__?: { onDeviceVoices?: boolean } }).__PARLUNE_IPC__?.onDeviceVoices === true;
const newIdentity = () => ({ id: crypto.randomUUID(), startedAt: Date.now() });

function PracticeRoomPage() {
  const { locale } = useLocale();
  const tr = useTranslator();
  const config = useStore(assistantConfig, (s) => s.config);
  const profileList = useStore(profiles, (s) => s.profiles);
  const managed = isManagedAccess(config);
  const planId = useRef(planIdOf(window.location.search)).current;

  const [room, dispatch] = useReducer(practiceRoom, undefined, () => initialRoom(locale, newIdentity()));
  const latest = useRef<PracticeRoom>(room);
  latest.current = room;
  const [planLoading, setPlanLoading] = useState(planId !== null);
  const [note, setNote] = useState("");
  const [notice, setNotice] = useState("");
  const [typing, setTyping] = useState(false);
  const flags = useRef({ end: false, cancel: false });
  const voiceCache = useRef(new Map<string, Blob>());
  const alive = useRef(true);
  const inRoom = room.phase === "room";
  const media = useRoomMedia(managed, inRoom);
  const { setCamera, setLevel, setSpeaking, setVoiceKind, setVariant } = media;
  const current = currentQuestion(room);

  usePageEvents();
  // The user's data is gone: no run of it may be saved afterwards.
  useEffect(
    () =>
      onDataWipe(() => {
        setCamera(false);
        setNote("");
        setNotice("");
        setTyping(false);
        dispatch({ type: "wipe", locale });
      }),
    [locale],
  );

  useEffect(() => {
    alive.current = true;
    loadProfiles().catch((failure) => setNotice(scrubbedErrorText(failure)));
    if (typeof speechSynthesis !== "undefined") speechSynthesis.getVoices();
    if (planId !== null) {
      practicePlan(planId)
        .then((plan) => alive.current && dispatch({ type: "plan", setup: plan }))
        .catch((failure) => alive.current && setNotice(scrubbedErrorText(failure)))
        .finally(() => alive.current && setPlanLoading(false));
    }
    return () => void (alive.current = false);
  }, []);

  const requestFeedback = async (turns: PracticeTurn[], language: string) => {
    dispatch({ type: "feedback", phase: "start" });
    setNotice("");
    try {
      const feedback = await practiceFeedback(turns, language);
      if (alive.current) dispatch({ type: "feedback", phase: "done", feedback });
    } catch (failure) {
      if (!alive.current) return;
      setNotice(scrubbedErrorText(failure));
      dispatch({ type: "feedback", phase: "failed" });
    }
  };
  const toReview = () => {
    const { turns, setup } = latest.current;
    setCamera(false);
    setNote("");
    setTyping(false);
    dispatch({ type: "review" });
    if (turns.length > 0) void requestFeedback(turns, setup.language);
  };
  const endWithout = () => {
    if (latest.current.turns.length > 0) return toReview();
    setCamera(false);
    setNote("");
    setTyping(false);
    dispatch({ type: "leave" });
  };

  /** Keeps a new answer and moves on: review, a follow-up, or the next question. */
  const keepAnswer = async (turn: PracticeTurn, end: boolean) => {
    const before = latest.current;
    const action = { type: "answer", turn, end } as const;
    const next = practiceRoom(before, action);
    dispatch(action);
    if (next.phase === "review") {
      setCamera(false);
      setNote("");
      void requestFeedback(next.turns, next.setup.language);
      return;
    }
    if (!wantsFollowUp(before, end)) return;
    const asked = await practiceFollowUp(before.setup.language, before.setup.focus, next.turns.slice(-3), before.questions.slice(before.index + 1)).catch(() => null);
    if (alive.current) dispatch({ type: "followUp", question: typeof asked === "string" ? asked : null });
  };

  const record = async () => {
    flags.current = { end: false, cancel: false };
    setLevel(0);
    setNotice("");
    setNote("");
    setTyping(false);
    dispatch({ type: "stage", stage: "opening" });
    const meter = new Channel<number>();
    let live = true;
    meter.onmessage = (value) => {
      if (!live || !alive.current) return;
      if (value < 0) dispatch({ type: "stage", stage: "processing" });
      else if (latest.current.stage === "opening") dispatch({ type: "stage", stage: "recording" });
      setLevel(Math.max(0, value));
    };
    const question = currentQuestion(latest.current);
    try {
      const recording = await practiceRecord(latest.current.setup.language, meter);
      live = false;
      if (!alive.current) return;
      const { end, cancel } = flags.current;
      if (cancel || (recording !== null && isRepeatRequest(recording.answer))) {
        flags.current.cancel = false;
        if (end) endWithout();
        else dispatch({ type: "stage", stage: "speaking" });
        return;
      }
      if (recording === null) {
        // Nothing heard: "End" goes to the review only when there are answers to review.
        if (end && latest.current.turns.length > 0) toReview();
        else {
          setNote(tr("Saya belum mendengar jawaban Anda. Bisa diulangi?"));
          dispatch({ type: "stage", stage: "ready" });
        }
        return;
      }
      await keepAnswer({ question, answer: recording.answer, delivery: recording.delivery }, end);
    } catch (failure) {
      live = false;
      if (!alive.current) return;
      if (flags.current.cancel) {
        flags.current.cancel = false;
        dispatch({ type: "stage", stage: "speaking" });
        return;
      }
      // What was said could not be used: say why, and let the user record again or type it.
      setNotice(scrubbedErrorText(failure));
      setNote(tr("Rekam ulang jawaban Anda, atau ketik jawabannya."));
      setTyping(true);
      dispatch({ type: "stage", stage: "ready" });
    }
  };

  // Speaking the current question.
  useEffect(() => {
    if (!inRoom || room.stage !== "speaking" || current === "") return;
    const language = room.setup.language;
    setVoiceKind(null);
    const stop = speakQuestion(
      {
        question: current, language, systemOnly: managed || media.voice === "windows", onDeviceVoices: onDeviceVoices(),
        synth: typeof speechSynthesis === "undefined" ? null : speechSynthesis,
        makeAudio: (wav) => new Audio(URL.createObjectURL(wav)),
        fetchWav: async () => {
          const key = `${language}:${current}`;
          const cached = voiceCache.current.get(key);
          if (cached) return cached;
          const bytes = await practiceVoice(language, current);
          if (voiceCache.current.size >= 5) voiceCache.current.clear();
          const wav = new Blob([bytes], { type: "audio/wav" });
          voiceCache.current.set(key, wav);
          return wav;
        },
      },
      {
        started: (kind, drawn) => {
          setVoiceKind(kind);
          setVariant(drawn);
          setSpeaking(true);
        },
        done: () => {
          setSpeaking(false);
          void record();
        },
        unavailable: () => {
          setSpeaking(false);
          setVoiceKind(null);
          setVariant("neutral");
          setNote(tr("Suara belum tersedia. Baca pertanyaannya, lalu mulai menjawab."));
          dispatch({ type: "stage", stage: "ready" });
        },
      },
    );
    return () => {
      stop();
      setSpeaking(false);
    };
  }, [inRoom, room.stage, current]);

  // "Finish answer" keeps the run going; "End" during a recording ends it after this answer.
  const finish = (endRequested: boolean) => {
    flags.current.end = endRequested;
    dispatch({ type: "stage", stage: "processing" });
    practiceFinish().catch((failure) => {
      setNotice(scrubbedErrorText(failure));
      dispatch({ type: "stage", stage: "recording" });
    });
  };
  const repeat = () => {
    setNote("");
    if (room.stage === "ready") dispatch({ type: "stage", stage: "speaking" });
    else if (room.stage === "recording" && !flags.current.cancel) {
      flags.current.cancel = true;
      dispatch({ type: "stage", stage: "processing" });
      practiceCancel().catch((failure) => {
        if (!flags.current.cancel) return;
        flags.current.cancel = false;
        setNotice(scrubbedErrorText(failure));
        dispatch({ type: "stage", stage: "recording" });
      });
    }
  };
  const end = () => {
    setSpeaking(false);
    if (room.stage === "recording") finish(true);
    else endWithout();
  };

  const start = async () => {
    if (latest.current.phase !== "setup" || latest.current.preparing || planLoading) return;
    setNotice("");
    setNote("");
    dispatch({ type: "prepare" });
    try {
      const { setup, selected } = latest.current;
      const set = await practiceQuestions(setup, selected);
      if (!alive.current) return;
      voiceCache.current.clear();
      setVariant("neutral");
      dispatch({ type: "begin", questions: set.questions, standard: set.standardQuestions, identity: newIdentity() });
    } catch (failure) {
      if (!alive.current) return;
      setNotice(scrubbedErrorText(failure));
      dispatch({ type: "prepareFailed" });
    }
  };

  const save = async () => {
    setNotice("");
    dispatch({ type: "save", phase: "start" });
    try {
      await practiceSaveRun(runToSave(latest.current));
      if (alive.current) dispatch({ type: "save", phase: "done" });
    } catch (failure) {
      if (!alive.current) return;
      setNotice(scrubbedErrorText(failure));
      dispatch({ type: "save", phase: "failed" });
    }
  };

  return (
    <div className="practice-page personal-room">
      <header className="practice-header">
        <BrandMark size={26} />
        <span className="practice-title">{tr("Latihan wawancara")}</span>
        <span className="practice-badge">Beta</span>
        <span className="practice-visible" title={tr("Terlihat saat berbagi layar")}>{tr("Terlihat saat berbagi layar")}</span>
      </header>
      {/* A failed action's message stands in the notice stack: the form, the room and the review stay put under the pointer. */}
      {notice !== "" && <Notice role="alert" onDismiss={() => setNotice("")}>{notice}</Notice>}

      {room.phase === "setup" && (
        <SetupView room={room} dispatch={dispatch} profiles={profileList} managed={managed} planLoading={planLoading}
          voice={media.voice} onVoice={media.setVoice} onStart={() => void start()} />
      )}
      {inRoom && (
        <RoomView room={room} speaking={media.speaking} voiceKind={media.voiceKind} variant={media.variant} note={note} level={media.level}
          camera={media.camera} cameraFailed={media.cameraFailed} videoRef={media.videoRef} captions={media.captions} typing={typing}
          onCamera={media.toggleCamera} onCaptions={media.toggleCaptions} onRepeat={repeat}
          onRecord={() => void record()} onFinish={() => finish(false)} onEnd={end}
          onTyped={(answer) => {
            setTyping(false);
            setNote("");
            void keepAnswer({ question: current, answer, delivery: null }, false);
          }} />
      )}
      {room.phase === "review" && (
        <ReviewView room={room} dispatch={(action) => {
          if (action.type === "retry" || action.type === "leave") setNotice("");
          dispatch(action);
        }} onRefresh={() => void requestFeedback(room.turns, room.setup.language)} onSave={() => void save()} />
      )}
      {room.phase === "history" && (
        <PracticeHistory profileId={room.setup.profileId} planId={room.setup.planId} profiles={profileList}
          onOpen={(run) => {
            setNotice("");
            dispatch({ type: "open", run });
          }}
          onBack={() => dispatch({ type: "leave" })} />
      )}
    </div>
  );
}

/** Opened in an ordinary browser: the form and the room as still pictures, every control disabled, nothing called. */
function PracticePreview() {
  const { locale } = useLocale();
  const tr = useTranslator();
  const [room] = useState(() => initialRoom(locale, newIdentity()));
  const sample = { ...room, phase: "room" as const, stage: "ready" as const, questions: [tr("Ceritakan tentang diri Anda dan pengalaman yang relevan dengan posisi ini.")] };
  const none = () => {};
  return (
    <div className="practice-page personal-room">
      <header className="practice-header">
        <BrandMark size={26} />
        <span className="practice-title">{tr("Latihan wawancara")}</span>
        <span className="practice-badge">Coming soon</span>
      </header>
      <p className="practice-footer">{tr("Pratinjau tampilan. Kamera, mikrofon, dan AI belum diaktifkan.")}</p>
      <fieldset className="practice-preview" disabled>
        <SetupView room={room} dispatch={none} profiles={[]} managed={false} planLoading={false} voice="online" onVoice={none} onStart={none} preview />
        <RoomView room={sample} speaking={false} voiceKind={null} variant="neutral" note="" level={0} camera={false} cameraFailed={false}
          videoRef={{ current: null }} captions typing={false} onCamera={none} onCaptions={none} onRepeat={none} onRecord={none}
          onFinish={none} onEnd={none} onTyped={none} />
      </fieldset>
    </div>
  );
}

const boot = () => loadAssistantConfig();

function PracticePage() {
  const { locale } = useLocale();
  const { ready, error, retry } = usePageBoot(boot);
  if (!insideDesktop()) return <PracticePreview />;
  if (!ready) {
    return error ? (
      <div className="practice-page">
        <p className="practice-alert" role="alert">{scrubbedErrorText(error)}</p>
        <button type="button" onClick={retry}>{pick(locale, "Coba lagi", "Retry")}</button>
      </div>
    ) : null;
  }
  return <PracticeRoomPage />;
}

mount(<PracticePage />);
