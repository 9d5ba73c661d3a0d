// The overlay's teleprompter view in Chromium against the real parlune_test_host:
// the script chosen from the header's picker, stored as the profile's selection
// and shown, time scrolling, search, and voice following on a
// scripted microphone with the generated Whisper model: the view moves to the
// paragraph that holds what the engine heard, and the job ends when the overlay
// is hidden. Screenshots in both languages.
//
//   node e2e/teleprompter-view.mjs <parlune_test_host> <whisper model file> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { fetchWithin, within } from "./support/bounded.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { startTestHost } from "./support/test-host.mjs";

const [hostBinary, modelFile, shots] = runArguments("teleprompter-view.mjs", [
  "parlune_test_host", "whisper model file", "screenshot folder",
]);

// Spoken English at 16 kHz, as the microphone plays it.
const scratch = mkdtempSync(path.join(tmpdir(), "parlune-teleprompter-"));
const spoken = path.join(scratch, "spoken.wav");
const speech = path.join(scratch, "speech.wav");
// About 11 s: four windows of the voice-follow job, so that one gives three words or more.
execFileSync("espeak-ng", ["-w", spoken, "I am ready to read this script. The project shipped on time and the team grew. " +
  "We measured every release. Our customers noticed the faster pages. Then we planned the next quarter together."]);
execFileSync("sox", [spoken, "-r", "16000", "-c", "1", "-b", "16", speech]);
const speechBytes = readFileSync(speech);

const profile = {
  id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "", resumeDigest: "",
  jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go",
  createdAt: 1, updatedAt: 1,
};
const scriptId = "3c9e1a20-5b7d-4f1e-9a2b-6c8d0e4f1a3b";
const otherScriptId = "5e2b8c41-7d9f-4a3c-b1e6-8f0a2d4c6e9b";
const filler = [
  "Good morning and thank you for having me today.",
  "I build payment services for millions of people.",
];

/** The server-sent events of the host, as they come. */
async function eventStream(host) {
  const response = await within(fetch(`${host.origin}/events?token=${host.token}`), 30_000, "the event stream to open");
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const frames = [];
  const waiters = [];
  let buffer = "";
  (async () => {
    for (;;) {
      const { value, done } = await reader.read().catch(() => ({ done: true }));
      if (done) return;
      buffer += decoder.decode(value, { stream: true });
      let cut;
      while ((cut = buffer.indexOf("\n\n")) !== -1) {
        const frame = buffer.slice(0, cut);
        buffer = buffer.slice(cut + 2);
        if (!frame.startsWith("data: ")) continue;
        frames.push(JSON.parse(frame.slice(6)));
        for (const wake of waiters.splice(0)) wake();
      }
    }
  })();
  return {
    /** The first frame that passes `test`, waiting at most `ms`. */
    async first(test, ms = 60_000) {
      const deadline = Date.now() + ms;
      for (;;) {
        const found = frames.find(test);
        if (found) return found;
        const left = deadline - Date.now();
        if (left <= 0) throw new Error("no such event");
        await new Promise((wake) => {
          waiters.push(wake);
          setTimeout(wake, left);
        });
      }
    },
    frames,
    close: () => reader.cancel(),
  };
}

const channelMessage = (channel) => (frame) => frame.event === `channel:${channel}` && typeof frame.payload?.message === "string";

/** Words as the page's matcher counts them. */
const wordsOf = (text) => text.normalize("NFKD").match(/[\p{L}\p{N}]+/gu) ?? [];

/**
 * The texts the engine gives for the microphone's speech, up to the first one
 * of three words or more: the page moves only on a run of three heard words,
 * and a window of this random-weight model may give fewer. A job of our own on
 * the same device and model; the device plays from its start for every stream
 * and the model is deterministic, so the page's job hears them too.
 */
async function heardByEngine(host) {
  const events = await eventStream(host);
  const id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // The job answers once stopped, after as many windows as the engine needs.
  const job = host.invoke("teleprompter_voice_follow", { id, events: { __channel: "900" } }, "overlay", { ms: 300_000 });
  const heard = [];
  try {
    let index = -1;
    while (heard.length === 0 || wordsOf(heard.at(-1)).length < 3) {
      const next = await events.first((frame) => channelMessage("900")(frame) && frame.payload.index > index).catch(() => {
        throw new Error(`the engine gave no text of three words: ${JSON.stringify(heard)}`);
      });
      index = next.payload.index;
      heard.push(next.payload.message);
    }
    return heard;
  } finally {
    await host.invoke("teleprompter_voice_stop", { id }, "overlay");
    assert((await job).text === "null", "the calibration job did not end cleanly");
    await events.close();
  }
}

/** A host with a profile whose selected script is `content`, the teleprompter mode, the microphone and the model. */
async function preparedHost() {
  const host = await startTestHost(hostBinary);
  const ok = (answer, what) => assert(answer.status >= 200 && answer.status < 300, `${what}: ${answer.status} ${answer.text}`);
  ok(await host.invoke("profile_save", { profile }), "profile_save");
  const config = (await host.invoke("assistant_get")).json;
  ok(await host.invoke("assistant_save", { config: { ...config, setupVersion: 1, profileId: profile.id, mode: "teleprompter" } }), "assistant_save");
  ok(await host.control("/test/local-model", { model: "base", path: modelFile }), "local model");
  const mic = await fetchWithin(`${host.origin}/test/audio/mic?name=Mic`, {
    method: "POST", headers: { authorization: `Bearer ${host.token}`, "content-type": "audio/wav" }, body: speechBytes,
  });
  assert(mic.status === 204, `microphone: ${mic.status}`);
  ok(await host.invoke("show_overlay"), "show_overlay");
  return { host, ok };
}

/** Two scripts of the profile, neither selected: the page chooses one. */
async function saveScripts(host, ok, content) {
  const script = { id: scriptId, profileId: profile.id, title: "Opening", position: "Backend Engineer", company: "Acme", vacancy: "",
    content, selected: false, createdAt: 0, updatedAt: 0 };
  const other = { ...script, id: otherScriptId, title: "Closing", position: "", company: "", content: "Thank you for your time." };
  for (const each of [script, other]) ok(await host.invoke("teleprompter_save", { script: each }), "teleprompter_save");
}

/** The ids of the profile's scripts stored as selected. */
async function storedSelection(host) {
  return (await host.invoke("teleprompter_list", { profileId: profile.id })).json.filter((s) => s.selected).map((s) => s.id);
}

// Before the page's scripts: how the page's voice-follow calls ended.
function watchVoiceFollow() {
  window.__voiceFollowAnswers = [];
  const send = window.fetch.bind(window);
  window.fetch = async (input, init) => {
    const response = await send(input, init);
    if (String(input).includes("/invoke/teleprompter_voice_follow")) {
      response.clone().text().then((text) => window.__voiceFollowAnswers.push(text));
    }
    return response;
  };
}

const browser = await launchChromium();
const { check, finish } = checks();

async function openOverlay(host, locale) {
  const context = await browser.newContext({ viewport: { width: 680, height: 420 }, reducedMotion: "reduce" });
  await context.addInitScript((tag) => localStorage.setItem("mirtoai_locale", tag), locale);
  await context.addInitScript(watchVoiceFollow);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${host.origin}/index.html`);
  await page.locator(".teleprompter-view").waitFor();
  return { page, context, problems };
}

/** Chooses the script from the header's drop-down, photographed open. */
async function chooseFromHeader(host, page, w, locale) {
  const trigger = page.getByRole("button", { name: `${w.choose}: ${w.script}`, exact: true });
  assert((await trigger.textContent()) === w.script, "the header names a script before one is chosen");
  await trigger.click();
  const dropdown = page.getByRole("dialog", { name: w.choose });
  const opening = dropdown.getByRole("button", { name: /Opening/ });
  await opening.waitFor();
  assert((await opening.textContent()) === "OpeningBackend Engineer | Acme", `the entry reads ${await opening.textContent()}`);
  assert(await dropdown.getByRole("button", { name: w.manage }).isVisible(), "no way to the library");
  await page.screenshot({ path: path.join(shots, `teleprompter-picker-${locale}.png`) });
  await opening.click();
  await dropdown.waitFor({ state: "detached" });
  await page.waitForFunction((title) => document.querySelector("[data-picker='script']")?.textContent === title, "Opening");
  assert(JSON.stringify(await storedSelection(host)) === JSON.stringify([scriptId]), "the choice is not the stored selection");
}

const words = {
  "en-US": { choose: "Choose script", script: "Script", manage: "Manage / create scripts", scroll: "Scroll", pause: "Pause", voice: "Voice follow", search: "Search notes (Ctrl+F)", clear: "Clear search",
    listening: "Microphone listening on-device" },
  "id-ID": { choose: "Pilih naskah", script: "Naskah", manage: "Kelola / buat naskah", scroll: "Gulir", pause: "Jeda", voice: "Ikuti suara", search: "Cari kata kunci di catatan (Ctrl+F)", clear: "Hapus pencarian",
    listening: "Mikrofon mendengarkan di perangkat" },
};

for (const locale of ["en-US", "id-ID"]) {
  const w = words[locale];
  await check(`${locale}: the script chosen in the header scrolls, is searched, follows the reader's voice and stops on hiding`, async () => {
    const { host, ok } = await preparedHost();
    try {
      const heard = await heardByEngine(host);
      // The heard words open the third paragraph, with more after them so that the position stays inside it;
      // the last text, of three words or more, moves the page there.
      const target = `${heard.map((text) => text.trim()).join(" ")} and that is where the story of the migration begins for our whole team.`;
      const content = [...filler, target, "Thank you, I am happy to answer any questions about the work."].join("\n\n");
      await saveScripts(host, ok, content);

      const watched = await eventStream(host);
      const pageHeard = () => watched.frames.filter((f) => f.event.startsWith("channel:") && typeof f.payload?.message === "string")
        .map((f) => f.payload.message);
      const { page, context, problems } = await openOverlay(host, locale);
      await chooseFromHeader(host, page, w, locale);
      const paragraphs = page.locator(".teleprompter-paragraph");
      await page.waitForFunction((n) => document.querySelectorAll(".teleprompter-paragraph").length === n, 4);
      assert((await paragraphs.nth(0).textContent()).startsWith("Good morning"), "the selected script is not shown");

      // Time scrolling moves the text; pausing keeps it where it is.
      const scroller = page.locator(".teleprompter-scroll");
      const scrollTop = () => scroller.evaluate((e) => e.scrollTop);
      await page.getByRole("button", { name: w.scroll, exact: true }).click();
      await page.waitForFunction(() => document.querySelector(".teleprompter-scroll").scrollTop > 150);
      await page.getByRole("button", { name: w.pause, exact: true }).click();
      await page.getByRole("button", { name: w.scroll, exact: true }).waitFor();
      const paused = await scrollTop();
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
      assert((await scrollTop()) === paused, "the text moved while paused");
      await page.screenshot({ path: path.join(shots, `teleprompter-view-${locale}.png`) });

      // Search shows only the matching paragraphs, the match marked as an element.
      await page.getByRole("button", { name: w.search }).click();
      await page.locator(".teleprompter-search input").fill("payment");
      await page.waitForFunction(() => document.querySelectorAll(".teleprompter-paragraph").length === 1);
      assert((await page.locator(".teleprompter-paragraph mark").textContent()) === "payment", "the match is not marked");
      await page.locator(".teleprompter-paragraph mark").scrollIntoViewIfNeeded();
      await page.screenshot({ path: path.join(shots, `teleprompter-search-${locale}.png`) });
      await page.getByRole("button", { name: w.clear }).click();
      await page.waitForFunction(() => document.querySelectorAll(".teleprompter-paragraph").length === 4);

      // Voice following: the first paragraph is current until the engine's words move the view to the third.
      await page.getByRole("button", { name: w.voice }).click();
      await page.locator(".teleprompter-paragraph.is-current").first().waitFor();
      assert((await paragraphs.nth(0).getAttribute("class")).includes("is-current"), "voice following does not start at the top");
      await page.getByRole("button", { name: w.scroll, exact: true }).click();
      await page.getByText(w.listening).waitFor({ timeout: 60_000 });
      await page.waitForFunction(() => document.querySelectorAll(".teleprompter-paragraph")[2]?.classList.contains("is-current"), null,
        { timeout: 60_000 }).catch((error) => {
        throw new Error(`${error.message}; the engine heard ${JSON.stringify(heard)}, the page ${JSON.stringify(pageHeard())}`);
      });
      assert((await page.locator(".teleprompter-paragraph.is-current").count()) === 1, "more than one paragraph is current");
      // The current paragraph is brought to the upper part of the view.
      await page.waitForFunction(() => {
        const view = document.querySelector(".teleprompter-scroll").getBoundingClientRect();
        const current = document.querySelector(".teleprompter-paragraph.is-current").getBoundingClientRect();
        return current.top >= view.top && current.top < view.top + view.height / 2;
      });
      await page.screenshot({ path: path.join(shots, `teleprompter-voice-follow-${locale}.png`) });

      // Hiding the overlay ends the core's job with null; the view stops playing.
      ok(await host.invoke("set_window_mode", { hidden: true }), "set_window_mode");
      await page.waitForFunction(() => window.__voiceFollowAnswers.length === 1);
      assert((await page.evaluate(() => window.__voiceFollowAnswers[0])) === "null", "the job did not end cleanly");
      await page.getByRole("button", { name: w.scroll, exact: true }).waitFor();
      assert(!(await page.getByText(w.listening).isVisible()), "still listening after hiding");
      assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
      await context.close();
      await watched.close();
    } finally {
      await host.stop();  // its orderly shutdown also ends a voice-follow call still in flight
    }
  });
}

await browser.close();
rmSync(scratch, { recursive: true, force: true });
finish();
