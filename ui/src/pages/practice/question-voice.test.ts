import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { speakQuestion, type VoiceEvents } from "./question-voice";

class Utterance {
  voice: unknown = null;
  lang = "";
  rate = 1;
  onstart: (() => void) | null = null;
  onend: (() => void) | null = null;
  onerror: (() => void) | null = null;
  constructor(public text: string) {}
}

function fakeSynth(voices: { name: string; lang: string; localService: boolean }[]) {
  const spoken: Utterance[] = [];
  const synth = { getVoices: () => voices, speak: (u: Utterance) => spoken.push(u), cancel: vi.fn() };
  return { synth: synth as unknown as SpeechSynthesis, spoken };
}

/** An audio element whose play() is refused and which reports the error too. */
function failingAudio() {
  const audio = { onplaying: null, onended: null, onerror: null as null | (() => void), pause: vi.fn(),
    play() {
      queueMicrotask(() => audio.onerror?.());
      return Promise.reject(new Error("not allowed"));
    } };
  return audio as unknown as HTMLAudioElement;
}

const events = (): VoiceEvents & { log: string[] } => {
  const log: string[] = [];
  return { log, started: (kind, variant) => log.push(`started ${kind} ${variant}`), done: () => log.push("done"), unavailable: () => log.push("unavailable") };
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal("SpeechSynthesisUtterance", Utterance);
});
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("reading a question", () => {
  const base = { question: "Why us?", language: "en", systemOnly: false, onDeviceVoices: false, fetchWav: async () => new Blob(["RIFF"]) };

  it("falls back to the system voice once when the natural voice both errors and is refused", async () => {
    const { synth, spoken } = fakeSynth([{ name: "Microsoft David", lang: "en-US", localService: true }]);
    const heard = events();
    speakQuestion({ ...base, synth, makeAudio: failingAudio }, heard);
    await vi.advanceTimersByTimeAsync(1);
    expect(spoken).toHaveLength(1);
    expect(spoken[0]).toMatchObject({ text: "Why us?", lang: "en-US", rate: 0.93 });
    spoken[0].onstart?.();
    spoken[0].onend?.();
    expect(heard.log).toEqual(["started windows masculine", "done"]);
  });

  it.each([
    ["no local voice for the language", [{ name: "Ana", lang: "id-ID", localService: true }]],
    ["no voice at all", []],
  ])("is unavailable with %s", async (_, voices) => {
    const { synth } = fakeSynth(voices);
    const heard = events();
    speakQuestion({ ...base, systemOnly: true, synth, makeAudio: failingAudio }, heard);
    await vi.advanceTimersByTimeAsync(1);
    expect(heard.log).toEqual(["unavailable"]);
  });

  it("gives up after 40 seconds, and nothing after being abandoned", async () => {
    const { synth, spoken } = fakeSynth([{ name: "Plain", lang: "en-US", localService: true }]);
    const heard = events();
    speakQuestion({ ...base, systemOnly: true, synth, makeAudio: failingAudio }, heard);
    await vi.advanceTimersByTimeAsync(40_000);
    spoken[0].onend?.();
    expect(heard.log).toEqual(["unavailable"]);

    const later = events();
    const stop = speakQuestion({ ...base, systemOnly: true, synth, makeAudio: failingAudio }, later);
    await vi.advanceTimersByTimeAsync(1);
    stop();
    spoken[1].onstart?.();
    spoken[1].onend?.();
    await vi.advanceTimersByTimeAsync(40_000);
    expect(later.log).toEqual([]);
  });
});
