// The overlay's answer stream in Chromium on the built page: 2,000 token
// deltas, each delivered in its own task by a bridge injected before the page
// scripts, once as a burst and once every 2 ms. Measured from outside the page
// code: the main-thread work of each frame callback from a Chrome trace, and
// frame timestamps from a frame loop of the bench's own.
//
//   node bench/answer-stream.mjs <dist folder>
import path from "node:path";
import { startIpcHost } from "../e2e/ipc-host.mjs";
import { launchChromium } from "../e2e/support/browser.mjs";

const dist = path.resolve(process.argv[2] ?? "dist");

/** A 9 KB answer: 12 paragraphs, two fences, six fact gaps, six D references. */
function answerText() {
  const paragraphs = [];
  for (let i = 1; i <= 12; i++) {
    const gap = i <= 6 ? ` at [FILL: detail ${i}]` : "";
    const ref = i <= 6 ? ` [D${i}]` : "";
    paragraphs.push(`Paragraph ${i}${gap}: ${"we measured, shipped and reviewed the change with the team ".repeat(9).trim()}${ref}.`);
    if (i === 4 || i === 9) paragraphs.push("```python\n" + "def step(queue):\n    return queue.pop()\n".repeat(6) + "```");
  }
  return `<type>INTERVIEW</type><script>${paragraphs.join("\n\n")}</script><points>- one\n- two</points>`;
}

/** The text cut into 2,000 pieces, so that tags are split across deltas. */
function pieces(text, count) {
  const size = Math.ceil(text.length / count);
  return Array.from({ length: count }, (_, i) => text.slice(i * size, (i + 1) * size));
}

// Installed before the page scripts: answers the boot commands and hands the
// page's "copilot-event" handler to the bench.
function installBridge() {
  const handlers = new Map();
  const config = {
    profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
    answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
    interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [],
  };
  const answers = {
    assistant_get: config, installation_locale: "en-US", installation_marker: "1",
    account_status: { configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 },
    get_session_metrics: { generationEnabled: true }, get_window_mode: { stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 },
  };
  const refuse = () => Promise.reject({ code: "NotFound", messageId: "error.not_found" });
  window.__benchEmit = (payload) => {
    for (const handler of handlers.get("copilot-event") ?? []) handler({ event: "copilot-event", id: 0, payload });
  };
  window.__PARLUNE_BRIDGE__ = {
    invoke: (command) => (command in answers ? Promise.resolve(answers[command]) : refuse()),
    listen: (event, handler) => {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return Promise.resolve(() => set.delete(handler));
    },
    registerCallback: () => 0,
    unregisterCallback: () => {},
    window: new Proxy({ label: "overlay" }, { get: (target, key) => (key in target ? target[key] : refuse) }),
  };
  window.__frameTimes = [];
  const tick = (time) => {
    window.__frameTimes.push(time);
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
}

// Sends the deltas, each in its own task; resolves once the last was sent.
function deliver({ deltas, intervalMs, into }) {
  return new Promise((resolve) => {
    const send = into === "page" ? window.__benchEmit : null;
    const node = document.createTextNode("");
    if (into === "baseline") document.body.append(node);
    let pending = "";
    let scheduled = false;
    const baseline = (delta) => {
      pending += delta;
      if (scheduled) return;
      scheduled = true;
      requestAnimationFrame(() => {
        scheduled = false;
        node.appendData(pending);
        pending = "";
      });
    };
    if (send) send({ type: "generationStarted", payload: { requestId: "b", turnSeq: 1, mode: "interview", provider: "p", model: "m" } });
    window.__sentAt = [];
    let i = 0;
    const next = () => {
      if (i === deltas.length) return requestAnimationFrame(() => requestAnimationFrame(() => resolve(window.__sentAt)));
      const delta = deltas[i++];
      window.__sentAt.push(performance.now());
      if (send) send({ type: "tokenDelta", payload: { requestId: "b", seq: i, delta } });
      else baseline(delta);
      setTimeout(next, intervalMs);
    };
    setTimeout(next, 0);
  });
}

const quantile = (values, q) => {
  if (values.length === 0) return 0;
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
};

async function run(browser, host, { into, intervalMs }) {
  const context = await browser.newContext({ viewport: { width: 680, height: 360 } });
  await context.addInitScript(installBridge);
  const page = await context.newPage();
  if (into === "page") {
    await page.goto(`${host.origin}/index.html`);
    await page.locator(".overlay-surface").waitFor();
  } else {
    await page.setContent("<!doctype html><html><body></body></html>");
  }
  await browser.startTracing(page, { categories: ["devtools.timeline"] });
  const started = await page.evaluate(() => performance.now());
  const sentAt = await page.evaluate(deliver, { deltas: pieces(answerText(), 2000), intervalMs, into });
  const trace = JSON.parse((await browser.stopTracing()).toString());
  const frames = (await page.evaluate(() => window.__frameTimes)).filter((t) => t >= started);
  await context.close();

  // Frame callbacks with their main-thread time; the bench's own loop is in each, and costs alike on both sides.
  const events = trace.traceEvents.filter((e) => e.name === "FireAnimationFrame" && e.ph === "X");
  const origin = Math.min(...trace.traceEvents.filter((e) => e.ts > 0).map((e) => e.ts));
  const costs = events.map((e) => e.dur / 1000);
  const interval = quantile(frames.slice(1).map((t, i) => t - frames[i]), 0.5) || 16.7;
  const dropped = frames.slice(1).filter((t, i) => t - frames[i] > 1.5 * interval).length;
  // Work per delta near the start and the end of the answer: the frame callbacks
  // between the sends of the first and the last 200 deltas, over 200.
  const byTime = events.map((e) => ({ at: (e.ts - origin) / 1000, cost: e.dur / 1000 }));
  const span = (from, to) => {
    const t0 = byTime[0]?.at ?? 0;
    const relative = sentAt.map((t) => t - sentAt[0]);
    return byTime.filter((e) => e.at - t0 >= relative[from] && e.at - t0 <= relative[to]).reduce((sum, e) => sum + e.cost, 0) / (to - from);
  };
  return { p50: quantile(costs, 0.5), p99: quantile(costs, 0.99), dropped, frames: frames.length, first: span(0, 199), last: span(1800, 1999) };
}

const host = await startIpcHost(dist, {});
const browser = await launchChromium();
const report = [];
for (const intervalMs of [0, 2]) {
  const page = await run(browser, host, { into: "page", intervalMs });
  const baseline = await run(browser, host, { into: "baseline", intervalMs });
  report.push({
    delivery: intervalMs === 0 ? "burst" : "every 2 ms",
    flushMedianMs: +page.p50.toFixed(3),
    flushP99Ms: +page.p99.toFixed(3),
    droppedFrames: page.dropped,
    lastToFirstPerDelta: page.first > 0 ? +(page.last / page.first).toFixed(2) : null,
    toBaselineMedian: baseline.p50 > 0 ? +(page.p50 / baseline.p50).toFixed(2) : null,
    baselineMedianMs: +baseline.p50.toFixed(3),
  });
}
await browser.close();
await host.close();
console.table(report);
const goals = report.every((r) => r.flushP99Ms <= 4 && r.droppedFrames === 0 && (r.lastToFirstPerDelta ?? 0) <= 1.5);
console.log(goals ? "goals met: p99 flush <= 4 ms, no dropped frame, last/first <= 1.5" : "goals not met");
