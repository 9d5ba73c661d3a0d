// Reads one question aloud: the natural voice first, the system voice at most
// once as its fallback, and "unavailable" when neither speaks in time.
import { chooseVoice, portraitVariant, type PortraitVariant } from "./voice-choice";

export interface VoiceEvents {
  /** The voice became audible. */
  started: (kind: "online" | "windows", variant: PortraitVariant) => void;
  done: () => void;
  unavailable: () => void;
}

export interface QuestionVoice {
  question: string;
  language: string;
  /** Skip the natural voice (managed access, or the user chose the system voice). */
  systemOnly: boolean;
  onDeviceVoices: boolean;
  /** The WAV of the natural voice (cached by the caller). */
  fetchWav: () => Promise<Blob>;
  synth: SpeechSynthesis | null;
  makeAudio: (wav: Blob) => HTMLAudioElement;
  guardMs?: number;
}

/** Starts reading; the returned function abandons it (timers, audio and speech stopped). */
export function speakQuestion(voice: QuestionVoice, events: VoiceEvents): () => void {
  let over = false;
  let fellBack = false;
  let audio: HTMLAudioElement | null = null;
  const stopAll = () => {
    audio?.pause();
    voice.synth?.cancel();
  };
  const finish = (then: () => void) => {
    if (over) return;
    over = true;
    clearTimeout(guard);
    then();
  };
  const unavailable = () => finish(() => {
    stopAll();
    events.unavailable();
  });
  const systemVoice = () => {
    // A failed play() and the element's error event both land here: one fallback per question.
    if (over || fellBack) return;
    fellBack = true;
    audio?.pause();
    const chosen = voice.synth ? chooseVoice(voice.synth.getVoices(), voice.language, voice.onDeviceVoices) : null;
    if (!voice.synth || !chosen) return unavailable();
    const utterance = new SpeechSynthesisUtterance(voice.question);
    utterance.voice = chosen;
    utterance.lang = voice.language === "id" ? "id-ID" : "en-US";
    utterance.rate = 0.93;
    utterance.onstart = () => !over && events.started("windows", portraitVariant(chosen.name));
    utterance.onend = () => finish(events.done);
    utterance.onerror = unavailable;
    voice.synth.speak(utterance);
  };
  const online = async () => {
    if (voice.systemOnly) return systemVoice();
    try {
      const wav = await voice.fetchWav();
      if (over) return;
      audio = voice.makeAudio(wav);
      audio.onplaying = () => !over && events.started("online", "neutral");
      audio.onended = () => finish(events.done);
      audio.onerror = systemVoice;
      await audio.play();
    } catch {
      systemVoice();
    }
  };
  const guard = setTimeout(unavailable, voice.guardMs ?? 40_000);
  const first = setTimeout(() => void online(), 0);
  return () => {
    over = true;
    clearTimeout(guard);
    clearTimeout(first);
    stopAll();
  };
}
