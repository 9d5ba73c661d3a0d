// Every source text the overlay's folders look up has its English entry.
import { readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";

const src = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const folders = ["pages/overlay", "features/live-session", "foundation/answer"];
// t("…") in views, and the labels and hints of the tables they read.
const lookups = /\bt\("([^"]+)"\)|\b(?:label|hint|short): "([^"]+)"/g;

function literals(): string[] {
  const found = new Set<string>();
  for (const folder of folders) {
    for (const file of readdirSync(path.join(src, folder))) {
      if (!/\.tsx?$/.test(file) || file.includes(".test.")) continue;
      for (const match of readFileSync(path.join(src, folder, file), "utf8").matchAll(lookups)) {
        const text = match.slice(1).find((group) => group !== undefined);
        if (text) found.add(text);
      }
    }
  }
  return [...found];
}

/** The words of the status line and the pipeline indicator over states that reach every branch. */
async function statusWords(): Promise<string[]> {
  const { statusText, srStatus } = await import("./status");
  const { pipelineLabel, pipelineRows } = await import("./pipeline");
  const { idleLine } = await import("../../features/live-session/AnswerView");
  const { liveSession } = await import("../../foundation/stores/live-session");
  const { defaultAssistantConfig } = await import("../../foundation/stores/default-assistant-config");
  const base = liveSession.getInitialState();
  const metrics = [
    {}, { finalizing: true, queuedAudioMs: 900 }, { paused: true, backpressurePaused: true, queuedAudioMs: 900 }, { paused: true, backpressurePaused: true, transcribing: true },
    { paused: true, backpressurePaused: true }, { paused: true }, { modelLoading: true }, { transcribing: true }, { lastTranscriptEmpty: true },
    { generationEnabled: false, sttErrors: 2, lastSttMs: 10 }, { generationJobs: 1, generationPhase: "streaming" }, { generationPhase: "waiting" },
  ];
  const words: string[] = [];
  for (const state of ["Stopped", "Arming", "Listening", "Capturing", "Transcribing", "Generating", "Showing"] as const) {
    for (const m of metrics) {
      for (const extra of [{}, { speechBufferedMs: 2000, loopbackRms: 0.5 }, { transcriptLog: [{ source: "interviewer" as const, text: "x" }] }]) {
        const s = { ...base, state, metrics: m, ...extra };
        for (const config of [defaultAssistantConfig("en-US"), { ...defaultAssistantConfig("en-US"), generationLimit: 1, answerMode: "manual" as const }]) {
          words.push(...statusText(s, config).filter((p): p is string => typeof p === "string"));
        }
        words.push(srStatus(s, false), srStatus(s, true), pipelineLabel(s).label, idleLine(s));
        for (const [label, value] of pipelineRows(s)) words.push(label, ...value.filter((p): p is string => typeof p === "string"));
      }
    }
  }
  return [...new Set(words)].filter((w) => /\p{L}/u.test(w));
}

it("has an English entry for every overlay text", async () => {
  const { pageTextMaps } = await import("../dictionary");
  const { buildDictionary } = await import("../../foundation/dictionary/dictionary");
  const { sharedTexts } = await import("../../foundation/dictionary/shared-texts");
  const dictionary = buildDictionary([sharedTexts, ...pageTextMaps]);
  // Product words, and the fixed directions sent to the model, stay as written.
  const asWritten = (text: string) => text === "Screen Solve" || text === "Stealth" || text === "AI" || text.startsWith("Revise the previous");
  const texts = [...literals(), ...(await statusWords())];
  expect(texts).toContain("Batas AI tercapai | transkripsi aktif");
  expect(texts.filter((text) => !dictionary.has(text) && !asWritten(text))).toEqual([]);
});
