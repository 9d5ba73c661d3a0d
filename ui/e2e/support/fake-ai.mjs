// parlune_fake_ai as a program: its queued answers per route, what it was sent,
// and the spoken answers the host's scripted microphone plays.
import { execFileSync, spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fetchWithin, outputMatch, until } from "./bounded.mjs";

export const chatRoute = "/openai/v1/chat/completions";
export const transcriptionRoute = "/openai/v1/audio/transcriptions";

/** One server-sent event of the Responses stream. */
export const sse = (type, data) => `event: ${type}\ndata: ${JSON.stringify({ type, ...data })}\n\n`;

export async function startFakeAi(binary) {
  const fake = spawn(path.resolve(binary), [], { stdio: ["ignore", "pipe", "inherit"] });
  const [, origin] = await outputMatch(fake, /listening (http:\/\/127\.0\.0\.1:\d+)/, 30_000, "parlune_fake_ai");
  const queue = (route, answer) => fetchWithin(`${origin}/__fake/answer?path=${route}`, { method: "POST", body: JSON.stringify(answer) });
  return {
    origin,
    /** The host's environment that sends both providers here. */
    env: { PARLUNE_TEST_OPENAI_ORIGIN: origin, PARLUNE_TEST_GROQ_ORIGIN: origin },
    queue,
    sent: async (route) => (await fetchWithin(`${origin}/__fake/requests?path=${route}`)).json(),
    /** The next chat answer: `content` as the model's JSON message. */
    says: (content) => queue(chatRoute, { pieces: [JSON.stringify({ choices: [{ index: 0, message: { role: "assistant", content: JSON.stringify(content) }, finish_reason: "stop" }] })] }),
    /** The next transcription. */
    heard: (text) => queue(transcriptionRoute, { pieces: [JSON.stringify({ text })] }),
    stop: () => fake.kill("SIGTERM"),
  };
}

/** Spoken English as a 16-bit WAV, for the host's scripted microphone. */
export function speech(text) {
  const folder = mkdtempSync(path.join(tmpdir(), "practice-speech-"));
  try {
    const file = path.join(folder, "answer.wav");
    execFileSync("espeak-ng", ["-v", "en-us", "-s", "150", "-w", file, text]);
    return readFileSync(file);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** Plays `wav` on the host's scripted device (`mic` or `loopback`) of that name. */
export async function playOnDevice(host, kind, name, wav) {
  const response = await fetchWithin(`${host.origin}/test/audio/${kind}?name=${encodeURIComponent(name)}`, {
    method: "POST", headers: { authorization: `Bearer ${host.token}`, "content-type": "audio/wav" }, body: wav,
  });
  if (response.status !== 204) throw new Error(`the ${kind} device was not added: ${response.status}`);
}

/**
 * The whole answer is in: the scripted microphone `name` has played it to its
 * end the `times`-th time, and the page's meter has fallen to 0, so the
 * recorder has read its last sample. (The meter alone dips between words.)
 */
export async function spoken(page, host, times, { name = "Headset", timeout = 60_000 } = {}) {
  await until(async () => (await host.control(`GET /test/audio/mic?name=${encodeURIComponent(name)}`)).json?.played === times,
    timeout, `the microphone playing the answer a ${times}. time`, 20);
  await page.waitForFunction(() => document.querySelector("[role=meter]")?.getAttribute("aria-valuenow") === "0", null, { timeout });
}
