// The overlay page in Chromium against the real parlune_test_host: the
// placement, a streamed answer pushed through the core's event stream, the
// answer's actions against the real core, Screen Solve results, the capture-test
// marker, a data wipe, and screenshots in both languages.
//
//   node e2e/overlay-session.mjs <parlune_test_host> <screenshot folder>
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { startTestHost } from "./support/test-host.mjs";

const [hostBinary, shots] = runArguments("overlay-session.mjs", ["parlune_test_host", "screenshot folder"]);

const browser = await launchChromium();
const { check, finish } = checks();

// Recorded in the page before its scripts: every text the answer area ever
// showed, the painted frames, and the frame at which the marker was reported.
function watchPage() {
  window.__answerTexts = [];
  window.__frames = 0;
  const tick = () => {
    window.__frames += 1;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  new MutationObserver(() => {
    const area = document.querySelector(".answer-main");
    if (area) window.__answerTexts.push(area.textContent ?? "");
  }).observe(document, { subtree: true, childList: true, characterData: true });
  const send = window.fetch.bind(window);
  window.fetch = (input, init) => {
    if (String(input).includes("stealth_pattern_ready")) window.__readyAtFrame = window.__frames;
    return send(input, init);
  };
}

async function openOverlay(host, { locale = "en-US", context } = {}) {
  const own = context ?? (await browser.newContext({ viewport: { width: 680, height: 360 } }));
  await own.grantPermissions(["clipboard-read", "clipboard-write"], { origin: host.origin });
  await own.addInitScript((tag) => {
    if (!localStorage.getItem("mirtoai_locale")) localStorage.setItem("mirtoai_locale", tag);
  }, locale);
  await own.addInitScript(watchPage);
  const page = await own.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${host.origin}/index.html`);
  await page.locator(".overlay-surface").waitFor();
  return { page, context: own, problems };
}

/** Runs the steps on a fresh host with the overlay open, and stops the host whatever happens. */
async function onFreshHost(steps, options = {}) {
  const host = await startTestHost(hostBinary);
  try {
    const { page, context, problems } = await openOverlay(host, options);
    await page.waitForFunction(() => !document.querySelector(".startup-screen"));
    await steps(host, page, problems);
    await context.close();
  } finally {
    await host.stop();
  }
}

const copilot = (host, type, payload) => host.control("/test/emit", { event: "copilot-event", payload: { type, payload } });

async function streamAnswer(host, requestId, pieces, { complete = true } = {}) {
  await copilot(host, "generationStarted", { requestId, turnSeq: 1, mode: "interview", provider: "openAi", model: "m", speculative: false });
  let seq = 0;
  for (const delta of pieces) await copilot(host, "tokenDelta", { requestId, seq: ++seq, delta });
  if (complete) await copilot(host, "generationCompleted", { requestId, ttftMs: 380, totalMs: 1500 });
}

const answerPieces = [
  "<ty", "pe>INTERVIEW</type>\n<scr", "ipt>I led the billing rewrite at [FILL: company name] and cut costs [D1].\n\n",
  "Our worker:\n```python\ndef run(queue):\n    return queue.pop()\n```\n", "<img src=x onerror=alert(1)> stays text.", "</script>",
  "<points>- queue first</points>",
];

const overlayWindow = async (host) => (await host.control("GET /test/windows")).json.find((w) => w.label === "overlay");

await check("places the overlay, streams an answer without a half-written tag, and shows outside markup as text", () =>
  onFreshHost(async (host, page, problems) => {
    const placed = await overlayWindow(host);
    assert(JSON.stringify(placed.bounds) === JSON.stringify({ height: 360, width: 680, x: 620, y: 0 }), `placed at ${JSON.stringify(placed.bounds)}`);

    await copilot(host, "sessionState", { state: "listening" });
    await copilot(host, "sessionMetrics", { metrics: { generationEnabled: true } });
    await copilot(host, "transcriptFinal", { segmentId: "s1", turnSeq: 1, source: "interviewer", text: "Tell me about your last project?", sttMs: 300, provider: "openAi" });
    await streamAnswer(host, "r1", answerPieces.slice(0, 3), { complete: false });
    await page.getByText("I led the billing rewrite").waitFor();
    await page.screenshot({ path: path.join(shots, "overlay-streaming-en-US.png") });
    let seq = 3;
    for (const delta of answerPieces.slice(3)) await copilot(host, "tokenDelta", { requestId: "r1", seq: ++seq, delta });
    await copilot(host, "generationCompleted", { requestId: "r1", ttftMs: 380, totalMs: 1500 });
    await page.getByText("stays text.").waitFor();

    const seen = await page.evaluate(() => window.__answerTexts);
    assert(seen.length > 0 && !seen.some((t) => t.includes("<scr") || t.includes("<type") || t.includes("</")), "a tag showed while streaming");
    assert(await page.getByText("AI RESPONSE").isVisible(), "no answer heading");
    assert((await page.locator("mark.answer-gap").textContent()) === "[FILL: company name]", "no fact gap");
    const reference = page.locator(".answer-ref", { hasText: "[D1]" });
    assert((await reference.evaluate((e) => e.tagName)) === "SPAN", "[D1] without a passage is a link");
    assert((await reference.getAttribute("title")) === "Source passage is unavailable for this response", "no unavailable hint");
    assert((await page.locator(".answer-code-language").textContent()) === "python", "no python panel");
    assert((await page.locator(".answer-text img").count()) === 0, "an img element was made from the answer");
    assert((await page.locator(".answer-text").textContent()).includes("<img src=x onerror=alert(1)>"), "the markup was not shown as text");
    await page.getByRole("button", { name: "Copy answer" }).click();
    const copied = await page.evaluate(() => navigator.clipboard.readText());
    assert(copied.startsWith("I led the billing rewrite") && copied.endsWith("stays text."), `copied ${JSON.stringify(copied)}`);
    await page.screenshot({ path: path.join(shots, "overlay-answer-en-US.png") });

    // The core has no session: its refusal shows as the page's own text.
    await page.getByRole("button", { name: "Shorter" }).click();
    const notice = page.getByRole("alert").last();
    await notice.waitFor();
    const shown = await notice.textContent();
    assert(shown && !shown.includes("error."), `the notice shows an id: ${shown}`);

    await page.locator("[data-pipeline]").click();
    await page.getByRole("dialog").first().waitFor();
    await page.screenshot({ path: path.join(shots, "overlay-pipeline-en-US.png") });
    await page.keyboard.press("Escape");
    await page.getByRole("button", { name: "Overlay quick settings" }).click();
    await page.getByRole("dialog", { name: "Overlay quick settings" }).waitFor();
    await page.screenshot({ path: path.join(shots, "overlay-quick-settings-en-US.png") });
    // The tabs run longer than the overlay's default height.
    await page.setViewportSize({ width: 680, height: 760 });
    for (const tab of ["Session", "Audio", "Usage"]) {
      await page.getByRole("tab", { name: tab }).click();
      await page.getByRole("tabpanel", { name: tab }).waitFor();
      await page.screenshot({ path: path.join(shots, `overlay-quick-settings-${tab.toLowerCase()}-en-US.png`) });
    }
    assert(problems.length === 0, problems.join("; "));
  }),
);

await check("keeps ten Screen Solve results and refuses an incomplete one", () =>
  onFreshHost(async (host, page, problems) => {
    await copilot(host, "sessionState", { state: "listening" });
    for (let i = 1; i <= 11; i++) {
      await copilot(host, "generationStarted", { requestId: `v${i}`, turnSeq: 0, mode: "vision", provider: "openAi", model: "m", speculative: false });
      await copilot(host, "tokenDelta", { requestId: `v${i}`, seq: 1, delta: `<points>Approach ${i}</points><script>\`\`\`python\nprint(${i})\n\`\`\`</script>\n` });
      await copilot(host, "generationCompleted", { requestId: `v${i}`, ttftMs: 1, totalMs: 2 });
    }
    await page.getByText("10 / 10").waitFor();
    assert(await page.getByText("Approach 11").isVisible(), "the newest result is not shown");
    await copilot(host, "generationStarted", { requestId: "cut", turnSeq: 0, mode: "vision", provider: "openAi", model: "m", speculative: false });
    await copilot(host, "tokenDelta", { requestId: "cut", seq: 1, delta: "<script>def f(" });
    await copilot(host, "generationCompleted", { requestId: "cut", ttftMs: 1, totalMs: 2 });
    await page.getByText("The Screen Solve result was incomplete. Try capturing the screen again.").waitFor();
    await page.screenshot({ path: path.join(shots, "overlay-screen-solve-en-US.png") });
  }),
);

await check("remembers a move across a reload but not a resize below the minimum", () =>
  onFreshHost(async (host, page, problems) => {
    // The page listens once it has placed the window; a move before that is its own.
    let stored = null;
    for (let attempt = 0; attempt < 20 && stored === null; attempt++) {
      assert((await host.control("/test/window/overlay", { position: { x: 100, y: 200 } })).status === 204, "the move was refused");
      stored = await page
        .waitForFunction(() => Object.entries(localStorage).find(([key]) => key.startsWith("mirtoai:window-pos:"))?.[1], null, { timeout: 500 })
        .then((handle) => handle.jsonValue(), () => null);
    }
    assert(stored === '{"x":100,"y":200}', `stored ${stored}`);
    assert((await host.control("/test/window/overlay", { size: { width: 470, height: 300 } })).status === 204, "the resize was refused");
    assert((await host.control("/test/window/nowhere", { size: { width: 500, height: 300 } })).status === 404, "an unknown window was moved");
    assert((await host.control("/test/window/overlay", { size: { width: -1 } })).status === 400, "a bad body was taken");
    await page.reload();
    await page.locator(".overlay-surface").waitFor();
    await page.waitForFunction(() => !document.querySelector(".startup-screen"));
    const start = Date.now();
    let bounds;
    do bounds = (await overlayWindow(host)).bounds;
    while ((bounds.x !== 100 || bounds.width !== 680) && Date.now() - start < 10_000);
    assert(JSON.stringify(bounds) === JSON.stringify({ height: 360, width: 680, x: 100, y: 200 }), `after the reload ${JSON.stringify(bounds)}`);
  }),
);

await check("shows the capture-test marker and reports it after two painted frames", () =>
  onFreshHost(async (host, page, problems) => {
    const shownAt = await page.evaluate(() => window.__frames);
    await copilot(host, "uiAction", { action: "showStealthPattern" });
    await page.waitForFunction(() => window.__readyAtFrame !== undefined);
    const box = await page.locator("[data-stealth-pattern]").boundingBox();
    assert(JSON.stringify(box) === JSON.stringify({ x: 680 - 1 - 32, y: 1, width: 32, height: 32 }), `marker at ${JSON.stringify(box)}`);
    const colour = await page.locator("[data-stealth-pattern]").evaluate((e) => getComputedStyle(e).backgroundColor);
    assert(colour === "rgb(254, 18, 142)", `marker colour ${colour}`);
    const readyAt = await page.evaluate(() => window.__readyAtFrame);
    assert(readyAt - shownAt >= 2, `reported ${readyAt - shownAt} frames after the event`);
    await page.screenshot({ path: path.join(shots, "overlay-pattern-en-US.png") });
    await copilot(host, "uiAction", { action: "hideStealthPattern" });
    await page.locator("[data-stealth-pattern]").waitFor({ state: "detached" });
  }),
);

await check("a data wipe leaves no page key of the user's and keeps the bookkeeping", () =>
  onFreshHost(async (host, page, problems) => {
    await page.evaluate(() => {
      localStorage.setItem("parlune_installer_seen", "1");
      localStorage.setItem("mirtoai_ui_preferences", '{"overlayWidth":900}');
      localStorage.setItem("parlune_notifications_v1:x", "[]");
    });
    await copilot(host, "uiAction", { action: "dataWiped" });
    await page.waitForFunction(() => localStorage.getItem("mirtoai_ui_preferences") === null);
    const keys = await page.evaluate(() => Object.keys(localStorage));
    assert(!keys.some((k) => k.startsWith("mirtoai_") || k.startsWith("mirtoai:")), `left ${keys}`);
    assert(keys.includes("parlune_installer_seen"), "the installer mark was removed");
  }),
);

const ana = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "",
  resumeDigest: "Go", jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English",
  codingLanguage: "Go", createdAt: 1, updatedAt: 1 };
const acmePlan = {
  sessionMode: "technical", id: "5b0c1d2e-3f40-4a5b-8c6d-7e8f9a0b1c2d", profileId: ana.id, companyId: null, introductionScriptId: null,
  title: "Acme backend", position: "Backend Engineer", vacancy: "", stage: "HR", format: "online", scheduledAt: null, timeZone: "UTC",
  durationMinutes: 60, location: "", meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "", status: "draft",
  sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false, answerStyle: "direct",
  answerLength: "concise", preparation: [], createdAt: 0, updatedAt: 0,
};
const reference = (id, title) => ({ id, updatedAt: 0, profileId: ana.id, title, kind: "product", content: `${title} facts` });

/** Chooses an option of a labelled drop-down of the page's own select control. */
async function choose(page, label, option) {
  await page.getByRole("combobox", { name: label }).click();
  await page.getByRole("option", { name: option }).click();
}

async function seedPreparation(host) {
  assert((await host.invoke("profile_save", { profile: ana })).status === 200, "profile not saved");
  for (const [id, title] of [["0e1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b", "Pricing"], ["1f2a3b4c-5d6e-4f7a-8b9c-0d1e2f3a4b5c", "Refund SOP"]]) {
    assert((await host.invoke("knowledge_save", { document: reference(id, title) })).status === 200, "reference not saved");
  }
  assert((await host.invoke("interview_save", { plan: acmePlan })).status === 200, "plan not saved");
}

await check("the header pickers and the quick settings' session options change the stored configuration", () =>
  onFreshHost(async (host, page, problems) => {
    await seedPreparation(host);
    const stored = async () => (await host.invoke("assistant_get")).json;
    const until = async (test, what) => {
      const start = Date.now();
      while (!test(await stored())) {
        assert(Date.now() - start < 60_000, `${what}: ${JSON.stringify(await stored())}`);
        await page.waitForTimeout(50);
      }
    };

    await page.getByRole("button", { name: "Profile" }).click();
    await page.getByRole("button", { name: /Ana Putri/ }).click();
    await until((c) => c.profileId === ana.id, "profile");
    await page.getByRole("button", { name: "References", exact: true }).click();
    // The box is checked once the core has stored the choice, so a click, not check(), which wants it at once.
    await page.getByRole("checkbox", { name: /Pricing/ }).click();
    await until((c) => c.knowledgeIds.length === 1, "references");
    await page.getByRole("button", { name: "References | 1" }).waitFor();
    await page.screenshot({ path: path.join(shots, "overlay-references-en-US.png") });
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Language", exact: true }).click();
    await choose(page, "Source", /^Japanese/);
    await until((c) => c.sourceLanguage === "Japanese", "source language");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Overlay quick settings" }).click();
    await page.getByRole("tab", { name: "Session" }).click();
    await page.getByText("Interview plan").click();
    await choose(page, "Active interview plan", "Acme backend | Ana Putri");
    await until((c) => c.interviewPlanId === acmePlan.id && c.mode === "technical" && c.answerStyle === "direct", "plan");
    await choose(page, "Response length", "Detailed");
    await choose(page, "AI trigger", "Manual");
    await until((c) => c.answerLength === "detailed" && c.answerMode === "manual", "answer options");
    await page.screenshot({ path: path.join(shots, "overlay-session-options-en-US.png") });

    await copilot(host, "sessionState", { state: "listening" });
    await page.getByText("Finish the session before switching plans.").waitFor();
    assert(await page.getByRole("combobox", { name: "Active interview plan" }).isDisabled(), "the plan stays choosable during a session");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
  }),
);

await check("shows the answer in Indonesian", () =>
  onFreshHost(async (host, page, problems) => {
    await copilot(host, "sessionState", { state: "listening" });
    await copilot(host, "transcriptFinal", { segmentId: "s1", turnSeq: 1, source: "interviewer", text: "Ceritakan proyek terakhir Anda?", sttMs: 300, provider: "openAi" });
    await streamAnswer(host, "r1", ["<script>Saya memimpin migrasi penagihan.\n\n```sql\nselect 1;\n```</script>"]);
    await page.getByText("JAWABAN AI").waitFor();
    assert(await page.getByText("UCAPAN SUMBER").isVisible(), "no source speech heading");
    await page.screenshot({ path: path.join(shots, "overlay-answer-id-ID.png") });
  }, { locale: "id-ID" }),
);

await browser.close();
finish();
