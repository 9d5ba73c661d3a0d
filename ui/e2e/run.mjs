// Loads each of the three pages in Debian's Chromium under the program's
// content-security policy, once as the desktop program does (IPC endpoint on
// the page's global object) and once as a plain browser, and takes a screenshot.
//
//   node e2e/run.mjs <dist folder> <screenshot folder>
import path from "node:path";
import { startIpcHost, startUpAnswers } from "./ipc-host.mjs";
import { runArguments } from "./support/arguments.mjs";
import { checks, launchChromium } from "./support/browser.mjs";

const [dist, shots] = runArguments("run.mjs", ["dist folder", "screenshot folder"]);

const answers = {
  ...startUpAnswers(),
  secret_status: () => [],
  // Both pages mirror the session; the overlay also applies its opacity and reads the shortcuts.
  set_window_mode: (args) => ({ stealth: false, clickThrough: false, hidden: false, bgOpacity: args.bgOpacity ?? 0.88 }),
  "plugin:window|current_monitor": () => ({ name: "Fake-1", scaleFactor: 1, position: { x: 0, y: 0 }, size: { width: 1920, height: 1080 } }),
  "plugin:window|set_position": () => null,
  "plugin:window|set_size": () => null,
  hotkeys_get: () => ({ bindings: [{ action: "forceAnswer", combo: "Ctrl+Alt+Space" }], conflicts: [] }),
  practice_bank: () => [],
  // Both pages' guide coach reads where a tour stands.
  guide_get: () => ({ tourId: null, cursor: 0, skipped: [], revision: 0 }),
  social_links: () => ({ discord: "", whatsapp: "", telegram: "" }),
  data_status: () => ({}),
};
const host = await startIpcHost(dist, answers);

const pages = [
  {
    file: "index.html", label: "overlay", frame: ".overlay-surface",
    boots: [
      "account_status", "assistant_get", "company_list", "get_session_metrics", "get_window_mode", "guide_get", "hotkeys_get",
      "installation_locale", "installation_marker", "interview_list", "plugin:window|current_monitor", "plugin:window|set_position",
      "plugin:window|set_size", "preferences_get", "secret_status", "set_interface_locale", "set_window_mode",
    ],
  },
  // Set up, the settings page opens on the dashboard, which loads its own cards; the preview opens on the wizard.
  {
    file: "settings.html", label: "settings", frame: ".settings-shell", browserFrame: ".wizard-window",
    boots: [
      "account_status", "assistant_get", "company_list", "data_status", "get_session_metrics", "get_window_mode", "guide_get",
      "installation_locale", "installation_marker", "interview_list", "preferences_get", "profile_list", "resolve_close_request", "secret_status",
      "session_list", "set_interface_locale", "set_unsaved_changes", "social_links", "updates_status",
    ],
  },
  { file: "practice.html", label: "practice", frame: ".practice-setup", browserFrame: ".practice-page", boots: ["assistant_get", "get_session_metrics", "get_window_mode", "installation_locale", "installation_marker", "practice_bank", "profile_list", "set_interface_locale"] },
];

const browser = await launchChromium();

const { check, finish } = checks();

for (const desktop of [true, false]) {
  for (const { file, label, frame, browserFrame, boots } of pages) {
    await check(`${file} ${desktop ? "in the desktop program" : "in a plain browser"}`, async () => {
      const context = await browser.newContext({ viewport: { width: label === "overlay" ? 680 : 1100, height: label === "overlay" ? 360 : 720 } });
      const page = await context.newPage();
      const problems = [];
      page.on("console", (message) => {
        if (message.type() === "error") problems.push(`console: ${message.text()} (${message.location().url})`);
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
        // Which commands, not how often: several views load the same store.
        const commands = [...new Set(calls.map((c) => c.command))].sort();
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
finish();
