// Loads each of the three pages in Debian's Chromium under the program's
// content-security policy, once as the desktop program does (IPC endpoint on
// the page's global object) and once as a plain browser, and takes a screenshot.
//
//   node e2e/run.mjs <dist folder> <screenshot folder>
import { accessSync, constants, mkdirSync } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";
import { startIpcHost } from "./ipc-host.mjs";

const [distArg, shotsArg] = process.argv.slice(2);
if (!distArg || !shotsArg) {
  console.error("usage: node e2e/run.mjs <dist folder> <screenshot folder>");
  process.exit(2);
}
const dist = path.resolve(distArg);
const shots = path.resolve(shotsArg);
mkdirSync(shots, { recursive: true });

function onPath(name) {
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

const executablePath = onPath("chromium");
if (!executablePath) {
  console.error("e2e: chromium is not installed (scripts/setup installs it)");
  process.exit(1);
}

const config = {
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian",
  translations: false, answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey",
  codingLanguage: "Python", interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic",
  generationLimit: 0, transcriptionTerms: [],
};
const answers = {
  installation_locale: () => "en-US",
  installation_marker: () => "133000000000000000",
  assistant_get: () => config,
  assistant_save: (args) => args.config,
  account_status: () => ({ configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 }),
  profile_list: () => [],
  practice_bank: () => [],
};
const host = await startIpcHost(dist, answers);

const pages = [
  { file: "index.html", label: "overlay", frame: ".overlay-surface", boots: ["account_status", "assistant_get", "installation_locale", "installation_marker"] },
  { file: "settings.html", label: "settings", frame: ".settings-shell", boots: ["account_status", "assistant_get", "installation_locale", "installation_marker"] },
  { file: "practice.html", label: "practice", frame: ".practice-setup", browserFrame: ".practice-page", boots: ["assistant_get", "installation_locale", "installation_marker", "practice_bank", "profile_list"] },
];

const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"];
if (process.getuid?.() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath, args });

let passed = 0;
let failed = 0;
async function check(name, run) {
  try {
    await run();
    passed += 1;
    console.log(`ok ${name}`);
  } catch (error) {
    failed += 1;
    console.log(`FAILED ${name}: ${error instanceof Error ? error.message : error}`);
  }
}

for (const desktop of [true, false]) {
  for (const { file, label, frame, browserFrame, boots } of pages) {
    await check(`${file} ${desktop ? "in the desktop program" : "in a plain browser"}`, async () => {
      const context = await browser.newContext({ viewport: { width: label === "overlay" ? 680 : 1100, height: label === "overlay" ? 360 : 720 } });
      const page = await context.newPage();
      const problems = [];
      page.on("console", (message) => {
        if (message.type() === "error") problems.push(`console: ${message.text()}`);
      });
      page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
      await page.addInitScript(
        ({ ipc }) => {
          window.__violations = [];
          document.addEventListener("securitypolicyviolation", (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
          if (ipc) window.__PARLUNE_IPC__ = ipc;
        },
        { ipc: desktop ? { endpoint: host.origin, token: host.token, label } : null },
      );
      const before = host.calls.length;
      await page.goto(`${host.origin}/${file}`);
      await page.waitForSelector(desktop ? frame : (browserFrame ?? frame));
      // The fonts are declared by the shared sheet and must load under the policy.
      const fonts = await page.evaluate(async () => {
        const inter = await document.fonts.load('16px "Inter Variable"');
        const mono = await document.fonts.load('16px "JetBrains Mono"');
        return inter.length > 0 && mono.length > 0;
      });
      if (!fonts) problems.push("the embedded fonts did not load");
      problems.push(...(await page.evaluate(() => window.__violations)).map((v) => `CSP violation: ${v}`));
      const calls = host.calls.slice(before);
      if (desktop) {
        const commands = calls.map((c) => c.command).sort();
        if (JSON.stringify(commands) !== JSON.stringify(boots)) problems.push(`unexpected commands ${commands}`);
        if (calls.some((c) => c.window !== label)) problems.push("a command was sent without the window label");
      } else if (calls.length > 0) {
        problems.push(`sent ${calls.map((c) => c.command)} although it needs none`);
      }
      await page.screenshot({ path: path.join(shots, `${label}${desktop ? "" : "-browser"}.png`) });
      await context.close();
      if (problems.length) throw new Error(problems.join("; "));
    });
  }
}

await check("a core error during start-up shows on the start-up screen, and retry recovers", async () => {
  const context = await browser.newContext({ viewport: { width: 680, height: 360 } });
  const page = await context.newPage();
  await page.addInitScript((ipc) => (window.__PARLUNE_IPC__ = ipc), { endpoint: host.origin, token: host.token, label: "overlay" });
  const working = answers.assistant_get;
  answers.assistant_get = () => {
    throw { code: "PreferencesInvalid", messageId: "error.preferences_invalid" };
  };
  await page.goto(`${host.origin}/index.html`);
  const alert = page.getByRole("alert", { name: "Parlune could not start" });
  await alert.waitFor();
  const text = await alert.textContent();
  if (!text?.includes("Preferences could not be read. Check the local database.")) throw new Error(`shown: ${text}`);
  await page.screenshot({ path: path.join(shots, "overlay-start-failed.png") });
  answers.assistant_get = working;
  await page.getByRole("button", { name: "Retry" }).click();
  await page.waitForSelector(".overlay-surface");
  await context.close();
});

await browser.close();
await host.close();
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
