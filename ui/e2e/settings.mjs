// The settings page in Chromium against the real parlune_test_host: the
// first-run wizard with a key typed into the core's prompt, the sections
// against the real core, and screenshots of every shown tab in both languages.
//
//   node e2e/settings.mjs <parlune_test_host> <screenshot folder>
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { assert, checks, launchChromium, within } from "./support/browser.mjs";
import { startProviderPeer, startSetUpTestHost, startTestHost } from "./support/test-host.mjs";

const [hostArg, shotsArg] = process.argv.slice(2);
if (!hostArg || !shotsArg) {
  console.error("usage: node e2e/settings.mjs <parlune_test_host> <screenshot folder>");
  process.exit(2);
}
const hostBinary = path.resolve(hostArg);
const shots = path.resolve(shotsArg);
mkdirSync(shots, { recursive: true });

const peer = await startProviderPeer("sk-test");
const env = { PARLUNE_TEST_OPENAI_ORIGIN: peer.origin, PARLUNE_TEST_GROQ_ORIGIN: peer.origin };
const browser = await launchChromium();
const { check, finish } = checks();

const setting = (database, key) =>
  JSON.parse(execFileSync("sqlite3", [database, `SELECT value FROM settings WHERE key = '${key}'`], { encoding: "utf8" }) || "null");

async function openSettings(host, { locale = "en-US", stealthPrompt = false } = {}) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 780 } });
  await context.addInitScript(([tag, prompt]) => {
    if (!localStorage.getItem("mirtoai_locale")) localStorage.setItem("mirtoai_locale", tag);
    if (!prompt) localStorage.setItem("parlune_stealth_prompt", "seen");
  }, [locale, stealthPrompt]);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${host.origin}/settings.html`);
  return { page, context, problems };
}

/** Opens a settings section through the sidebar's Settings tool and the section strip. */
async function openSection(page, id, settingsName = "Settings") {
  await page.locator(".settings-shell").waitFor();
  if (!(await page.locator(`#settings-tab-${id}`).isVisible())) await page.getByRole("button", { name: settingsName, exact: true }).click();
  await page.locator(`#settings-tab-${id}`).click();
  await page.locator(`#settings-panel-${id}`).waitFor();
}

const bodyText = (page) => page.evaluate(() => document.body.innerText);

await check("a fresh start opens the wizard; a key typed into the prompt is stored; the dashboard follows, also after a reload", async () => {
  const host = await startTestHost(hostBinary, { env });
  try {
    const { page, context, problems } = await openSettings(host, { stealthPrompt: true });
    await page.getByRole("heading", { name: "Choose access" }).waitFor();
    assert(!(await bodyText(page)).includes("not found"), "a command the core does not offer showed its rejection");
    await page.screenshot({ path: path.join(shots, "settings-wizard-en-US.png") });
    await page.getByRole("button", { name: /YOUR API/ }).click();
    await page.getByRole("heading", { name: "Connect AI" }).waitFor();

    await host.control("/test/prompt", ["sk-bad"]);
    await page.getByRole("button", { name: "Connect API key" }).click();
    await page.locator(".notice-error").first().waitFor();
    assert(await page.getByRole("heading", { name: "Connect AI" }).isVisible(), "the step changed after a refused key");
    assert(await page.getByText("Not connected").isVisible(), "a refused key shows as stored");

    await host.control("/test/prompt", ["sk-test"]);
    await page.getByRole("button", { name: "Connect API key" }).click();
    await page.getByText("API key stored").waitFor();
    await page.screenshot({ path: path.join(shots, "settings-wizard-key-en-US.png") });
    // The audio step: the host's devices, nothing changed, nothing to save.
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Audio source" }).waitFor();
    await page.getByRole("button", { name: "Test capture" }).waitFor();
    await page.screenshot({ path: path.join(shots, "settings-wizard-audio-en-US.png") });
    // The profile step: an untouched editor lets the wizard finish without a profile.
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("heading", { name: "Knowledge for AI" }).waitFor();
    await page.screenshot({ path: path.join(shots, "settings-wizard-profile-en-US.png") });
    await page.getByRole("button", { name: "Open dashboard" }).click();
    await page.locator('[data-guide-page="dashboard"]').waitFor();
    await page.getByRole("dialog", { name: "Enable overlay stealth?" }).waitFor();
    await page.screenshot({ path: path.join(shots, "settings-stealth-prompt-en-US.png") });
    await page.getByRole("button", { name: "Later" }).click();
    assert((await page.evaluate(() => localStorage.getItem("parlune_stealth_prompt"))) === "seen", "the answer was not kept");

    assert(setting(host.database, "assistant_config").setupVersion === 1, "setupVersion is not 1");
    const prefs = setting(host.database, "app_preferences");
    assert(prefs.onboardingCompleted === true && prefs.onboardingStep === 4, `preferences: ${JSON.stringify(prefs)}`);
    await page.reload();
    await page.locator('[data-guide-page="dashboard"]').waitFor();
    assert(!(await page.getByRole("dialog").isVisible()), "the stealth prompt came back after an answer");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

const setUpHost = () => startSetUpTestHost(hostBinary, { env });

const sectionIds = ["general", "providers", "appearance", "hotkeys", "privacy", "diagnostics"];

await check("every shown tab in both languages, with no text of the other language's rejection", async () => {
  const host = await setUpHost();
  try {
    for (const locale of ["en-US", "id-ID"]) {
      const { page, context, problems } = await openSettings(host, { locale });
      await page.locator(".settings-shell").waitFor();
      for (const tab of ["dashboard", "workspace", ...sectionIds]) {
        if (tab === "dashboard" || tab === "workspace") {
          if (tab === "workspace") await page.getByRole("button", { name: locale === "en-US" ? "Start" : "Mulai", exact: true }).click();
          await page.locator(`[data-guide-page="${tab}"]`).waitFor();
        }
        else await openSection(page, tab, locale === "en-US" ? "Settings" : "Pengaturan");
        await page.evaluate(() => document.fonts.ready);
        await page.screenshot({ path: path.join(shots, `settings-${tab}-${locale}.png`) });
        assert(!(await bodyText(page)).includes("not found"), `${tab}: a rejection text shows`);
      }
      assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
      await context.close();
    }
  } finally {
    await host.stop();
  }
});

await check("providers: connect, test and delete a key against the provider peer", async () => {
  const host = await setUpHost();
  try {
    const { page, context } = await openSettings(host);
    await openSection(page, "providers");
    const groq = page.locator('[data-provider="groq"]');
    await host.control("/test/prompt", ["sk-test"]);
    await groq.getByRole("button", { name: "Connect key" }).click();
    await page.getByText("Connection verified.").waitFor();
    await groq.getByText("Configured", { exact: true }).waitFor();  // not "Not configured"
    await groq.getByRole("button", { name: "Test connection" }).click();
    await page.getByText("Connection verified.").waitFor();
    await groq.getByRole("button", { name: "Delete Free quota API key" }).click();
    await page.getByText("Key deleted.").waitFor();
    await groq.getByText("Not connected").waitFor();
    assert(!(await groq.getByRole("button", { name: "Test connection" }).isVisible()), "the test button stays after the delete");
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("privacy: a save keeps an engine chosen meanwhile in the overlay; the confirmation word is exact", async () => {
  const host = await setUpHost();
  try {
    const { page, context } = await openSettings(host);
    await openSection(page, "privacy");
    await page.getByRole("switch", { name: "Save transcripts and answers" }).waitFor();
    await host.invoke("set_ai_engines", { answerProvider: "groq" }, "overlay");
    await page.getByRole("switch", { name: "I understand and consent to this processing" }).check();
    await page.getByRole("button", { name: "Save preferences" }).click();
    await page.getByText("Privacy preferences saved.").waitFor();
    const prefs = setting(host.database, "app_preferences");
    assert(prefs.consentAccepted === true, "consent not saved");
    assert(prefs.answerProvider === "groq", `the overlay's engine was overwritten: ${prefs.answerProvider}`);

    const wipe = page.getByRole("button", { name: "Delete device data" });
    const word = page.getByLabel("Type DELETE to continue");
    for (const typed of ["delete", " DELETE", "DELETE "]) {
      await word.fill(typed);
      assert(await wipe.isDisabled(), `"${typed}" enables the deletion`);
    }
    await word.fill("DELETE");
    assert(await wipe.isEnabled(), "the exact word does not enable the deletion");
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("shortcuts: a combination another action holds is refused with the core's conflict", async () => {
  const host = await setUpHost();
  try {
    const { page, context } = await openSettings(host);
    await openSection(page, "hotkeys");
    const row = page.getByRole("textbox", { name: "Solve screen" });
    await row.waitFor();
    const stored = await row.inputValue();
    const taken = await page.getByRole("textbox", { name: "Show / hide overlay" }).inputValue();
    await row.fill(taken);
    await page.getByRole("button", { name: "Save Solve screen" }).click();
    const refusal = page.locator(".notice-error").first();
    await refusal.waitFor();
    const said = await refusal.textContent();
    assert(said.includes(`${taken} is already used by "Show / hide overlay".`), `the refusal does not name the holder: ${said}`);
    assert((await row.inputValue()) === stored, "the refused combination stayed in the field");
    await page.screenshot({ path: path.join(shots, "settings-hotkeys-refused-en-US.png") });
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("shortcuts: a combination another program holds gives both exact texts; a saved one fires", async () => {
  const host = await setUpHost();
  try {
    assert((await host.control("/test/shortcut/held", { combo: "Ctrl+Alt+J" })).status === 204, "hold refused");
    const { page, context } = await openSettings(host);
    await openSection(page, "hotkeys");
    const row = page.getByRole("textbox", { name: "Solve screen" });
    await row.fill("Ctrl+Alt+J");
    const saveButton = page.getByRole("button", { name: "Save Solve screen" });
    const before = await saveButton.boundingBox();
    await saveButton.click();
    await page.locator(".notice-error").nth(1).waitFor();
    // The conflict stands under its own row: the button under the pointer stays put.
    const after = await saveButton.boundingBox();
    assert(before.x === after.x && before.y === after.y, `the refusal moved the save button from ${before.y} to ${after.y}`);
    // The section's joined error sits in the notice stack, the per-conflict one beside the shortcuts.
    const texts = await page.locator(".notice-error").allTextContents();
    const joined = texts.find((text) => text.includes("Try:")) ?? "";
    const single = texts.find((text) => !text.includes("Try:")) ?? "";
    assert(/^Ctrl\+Alt\+J: .+\. Try: \S+/.test(joined), `joined text: ${joined}`);
    assert(/^Ctrl\+Alt\+J: .+\. Try \S+/.test(single) && !single.includes("Try:"), `per conflict: ${single}`);
    await page.screenshot({ path: path.join(shots, "settings-hotkeys-held-en-US.png") });

    assert((await host.control("/test/shortcut", { combo: "Ctrl+Alt+Shift+Y", pressed: true })).status === 404, "fires before it is saved");
    await row.fill("Ctrl+Alt+Shift+Y");
    await page.getByRole("button", { name: "Save Solve screen" }).click();
    await page.getByText("Shortcut saved.").waitFor();
    assert((await host.control("/test/shortcut", { combo: "Ctrl+Alt+Shift+Y", pressed: true })).status === 204, "the saved shortcut does not fire");
    await context.close();
  } finally {
    await host.stop();
  }
});

/**
 * Holds the database's write lock from Debian's sqlite3; resolves once it is
 * held. The release it returns may be called more than once.
 */
async function lockDatabase(database) {
  const shell = spawn("sqlite3", [database], { stdio: ["pipe", "pipe", "inherit"] });
  const ended = new Promise((resolve) => shell.on("exit", resolve));
  let said = "";
  const held = new Promise((resolve, reject) => {
    shell.stdout.on("data", (chunk) => {
      said += chunk;
      if (said.includes("held")) resolve();
    });
    shell.on("exit", (code) => reject(new Error(`sqlite3 ended with ${code} before it held the lock`)));
  });
  shell.stdin.write(".bail on\n.timeout 10000\nBEGIN EXCLUSIVE;\nSELECT 'held';\n");
  let released;
  const release = () => {
    released ??= (shell.stdin.end("COMMIT;\n"), within(ended, 10_000, "sqlite3 after COMMIT"));
    return released;
  };
  await within(held, 20_000, "sqlite3's write lock").catch(async (error) => {
    shell.kill();
    throw error;
  });
  return release;
}

async function failPrivacySave(host, page) {
  await host.invoke("set_window_mode", { hidden: true }, "overlay");
  await openSection(page, "privacy");
  await page.getByRole("switch", { name: "Save transcripts and answers" }).waitFor();
  const release = await lockDatabase(host.database);
  try {
    await page.getByRole("switch", { name: "Save transcripts and answers" }).click();
    await page.getByRole("button", { name: "Save preferences" }).click();
    await page.locator(".save-failed", { hasText: "Not saved" }).waitFor({ timeout: 30_000 });
  } catch (error) {
    await release();
    throw error;
  }
  return release;
}

const endedWith = (host) => within(host.exited, 30_000, "the host's end after the close");

await check("close guard: a failed save asks before quitting; Escape stays, a later save lets the close through", async () => {
  const host = await setUpHost();
  let release = async () => {};
  try {
    const { page, context } = await openSettings(host);
    await page.locator(".settings-shell").waitFor();
    release = await failPrivacySave(host, page);
    assert((await host.control("/test/close", { label: "settings" })).status === 204, "close refused");
    const dialog = page.getByRole("dialog", { name: "You have unsaved changes" });
    await dialog.waitFor();
    assert(await page.evaluate(() => document.activeElement?.textContent === "Go back"), "the focus is not on Go back");
    await page.screenshot({ path: path.join(shots, "settings-close-guard-en-US.png") });
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    assert((await host.invoke("get_window_mode")).status === 200, "the host stopped after Escape");
    await release();
    await page.getByRole("button", { name: "Save preferences" }).click();
    // Whole text: a substring match is case-blind, and "Not saved" holds "Saved".
    await page.locator(".save-indicator", { hasText: /^Saved$/ }).waitFor();
    await host.control("/test/close", { label: "settings" });
    assert((await endedWith(host)) === 0, "the host did not end with 0");
    assert(!(await dialog.isVisible()), "the dialog showed for a clean close");
    await context.close();
  } finally {
    await release();
    await host.stop();
  }
});

await check("close guard: Quit without saving ends the program after a failed save", async () => {
  const host = await setUpHost();
  let release = async () => {};
  try {
    const { page, context } = await openSettings(host);
    await page.locator(".settings-shell").waitFor();
    release = await failPrivacySave(host, page);
    await host.control("/test/close", { label: "settings" });
    await page.getByRole("button", { name: "Quit without saving" }).click();
    assert((await endedWith(host)) === 0, "the host did not end with 0");
    await context.close();
  } finally {
    await release();
    await host.stop();
  }
});

await check("notifications: a reminder emitted twice gives one unread notice", async () => {
  const host = await setUpHost();
  try {
    const { page, context } = await openSettings(host);
    await page.locator(".settings-shell").waitFor();
    const reminder = { title: "HR call", scheduledAt: Date.now() + 600_000, planId: "plan-1", minutesBefore: 10, nativeSent: true };
    await host.control("/test/emit", { event: "interview-reminder", payload: reminder });
    await host.control("/test/emit", { event: "interview-reminder", payload: reminder });
    await page.getByRole("button", { name: "Notifications | 1 unread" }).click();
    await page.getByRole("dialog", { name: "Notifications" }).waitFor();
    assert((await page.locator(".notification-item").count()) === 1, "not exactly one notice");
    await page.screenshot({ path: path.join(shots, "settings-notifications-en-US.png") });
    await context.close();
  } finally {
    await host.stop();
  }
});

for (const locale of ["en-US", "id-ID"]) {
  const en = locale === "en-US";
  await check(`guide (${locale}): a tour opens its tab, an older revision changes nothing, Complete closes it and marks it viewed`, async () => {
    const host = await setUpHost();
    try {
      const { page, context, problems } = await openSettings(host, { locale });
      await page.getByRole("button", { name: en ? "Start guide" : "Mulai panduan", exact: true }).click();
      await page.locator("[data-tour='shortcuts']").click();
      const coach = page.getByTestId("guide-coach");
      await coach.waitFor();
      await page.locator("#settings-panel-hotkeys").waitFor();
      await page.waitForFunction(() => document.querySelector("[data-testid='guide-coach']")?.getAttribute("data-side") !== "fallback");
      await page.screenshot({ path: path.join(shots, `settings-guide-step-${locale}.png`) });
      // An older revision is ignored; the reminder after it shows the event stream got that far.
      await host.control("/test/emit", { event: "guide-progress", payload: { tourId: null, cursor: 0, skipped: [], revision: 0 } });
      await host.control("/test/emit", { event: "interview-reminder", payload: { title: "HR call", scheduledAt: Date.now() + 600_000, planId: "p", minutesBefore: 10, nativeSent: true } });
      await page.getByRole("button", { name: new RegExp(en ? "unread" : "belum dibaca") }).waitFor();
      assert(await coach.isVisible(), "a lower revision closed the tour");
      await coach.getByRole("button", { name: en ? "Complete" : "Selesai" }).click();
      await coach.waitFor({ state: "detached" });
      const stored = (await host.invoke("guide_get")).json;
      assert(stored.revision === 2 && stored.tourId === null, `progress: ${JSON.stringify(stored)}`);
      await page.locator("[data-tour='shortcuts']").getByText(en ? "Viewed" : "Tur dilihat").waitFor();
      await page.screenshot({ path: path.join(shots, `settings-guide-${locale}.png`) });
      assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
      await context.close();
    } finally {
      await host.stop();
    }
  });
}

await check("guide: an overlay step shows on the overlay, a move there reaches the settings page, and a reload keeps the step", async () => {
  const host = await setUpHost();
  try {
    const { page, context, problems } = await openSettings(host);
    await page.getByRole("button", { name: "Start guide", exact: true }).click();
    await page.locator("[data-tour='overlay']").click();
    const coach = page.getByTestId("guide-coach");
    await page.locator("#settings-panel-appearance").waitFor();
    await coach.getByText("Adjust appearance").waitFor();
    await coach.getByRole("button", { name: "Continue" }).click();
    await coach.getByText("Continue this step in the overlay.").waitFor();
    const overlay = await context.newPage();
    overlay.on("pageerror", (error) => problems.push(error.message));
    await overlay.goto(`${host.origin}/index.html`);
    const overlayCoach = overlay.getByTestId("guide-coach");
    await overlayCoach.getByText("Move and resize").waitFor();
    await overlay.waitForFunction(() => document.querySelector("[data-testid='guide-coach']")?.getAttribute("data-side") !== "fallback");
    await overlay.screenshot({ path: path.join(shots, "overlay-guide-step-en-US.png") });
    await overlayCoach.getByRole("button", { name: "Back" }).click();
    await coach.getByText("Adjust appearance").waitFor();
    await overlayCoach.getByText("Continue this step in the main app.").waitFor();
    await page.reload();
    await page.getByTestId("guide-coach").getByText("Adjust appearance").waitFor();
    await page.locator("#settings-panel-appearance").waitFor();
    const stored = (await host.invoke("guide_get")).json;
    assert(stored.tourId === "overlay" && stored.cursor === 0 && stored.revision === 3, `progress: ${JSON.stringify(stored)}`);
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("launcher: a key but no loopback device needs setup; a device and a window focus make it ready", async () => {
  const host = await setUpHost();
  try {
    await host.control("/test/prompt", ["sk-test"]);
    await host.invoke("secret_configure", { provider: "openAi" });
    const { page, context } = await openSettings(host);
    await page.getByRole("button", { name: "Start", exact: true }).click();
    await page.getByText("Setup needed").waitFor();
    await page.getByText("Select an audio device").waitFor();
    await page.screenshot({ path: path.join(shots, "settings-workspace-en-US.png") });
    const wav = Buffer.alloc(44 + 9600);
    wav.write("RIFF", 0); wav.writeUInt32LE(36 + 9600, 4); wav.write("WAVE", 8); wav.write("fmt ", 12);
    wav.writeUInt32LE(16, 16); wav.writeUInt16LE(1, 20); wav.writeUInt16LE(1, 22); wav.writeUInt32LE(48000, 24);
    wav.writeUInt32LE(96000, 28); wav.writeUInt16LE(2, 32); wav.writeUInt16LE(16, 34); wav.write("data", 36); wav.writeUInt32LE(9600, 40);
    const added = await fetch(`${host.origin}/test/audio/loopback?name=Speakers`, { method: "POST", headers: { authorization: `Bearer ${host.token}` }, body: wav });
    assert(added.status === 204, `loopback device not added: ${added.status}`);
    await page.evaluate(() => window.dispatchEvent(new Event("focus")));
    await page.getByText("Ready to start").waitFor();
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("profile: a résumé imported through the file dialog and a drop, saved and shown again after a reload", async () => {
  const host = await setUpHost();
  try {
    const cv = path.join(host.folder, "cv.md");
    const dropped = path.join(host.folder, "Portfolio.TXT");
    writeFileSync(cv, "Ana Putri\nEXPERIENCE\n- Acme, 2019 - 2023: rebuilt billing in Go\nPage 1 of 1\n");
    writeFileSync(dropped, "Projects: payments ledger, fraud rules\n");
    const { page, context, problems } = await openSettings(host);
    await page.locator("[data-tab='profile']").click();
    await page.getByRole("button", { name: "Add profile" }).click();
    await page.getByLabel("Your name").fill("Ana Putri");
    await page.getByLabel("Target role").fill("Backend Engineer");
    assert((await host.control("/test/file-dialog", [{ path: cv }])).status === 204, "dialog answer refused");
    await page.getByRole("button", { name: "Add document" }).click();
    await page.getByText("Document added: cv.md. Review the summary before saving.").waitFor();
    const zone = await page.locator("[data-import-zone]").boundingBox();
    const position = { x: Math.round(zone.x + zone.width / 2), y: Math.round(zone.y + zone.height / 2) };
    assert((await host.control("/test/drag-drop", { window: "settings", type: "over", position })).status === 204, "drag refused");
    await page.getByText("Drop to add this document").waitFor();
    await host.control("/test/drag-drop", { window: "settings", type: "drop", paths: [dropped], position });
    await page.getByText("Document added: Portfolio.TXT.").waitFor();
    const facts = await page.getByLabel("Facts & document summary").inputValue();
    assert(facts === "Ana Putri\nEXPERIENCE\n- Acme, 2019 - 2023: rebuilt billing in Go\n\nProjects: payments ledger, fraud rules", `facts: ${facts}`);
    const asked = (await host.control("GET /test/file-dialog")).json;
    // The core's file dialog speaks the page's language.
    assert(asked.length === 1 && asked[0].title === "Choose a CV or resume", `dialogs: ${JSON.stringify(asked)}`);
    await page.screenshot({ path: path.join(shots, "settings-profile-import-en-US.png") });
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Continue" }).click();
    await page.getByRole("button", { name: "Save profile" }).click();
    // The success joins the page's notice stack, beside the import's notice that may still show.
    await page.locator(".notice-stack .toast-success").filter({ hasText: /^Profile saved\.$/ }).waitFor();
    await page.reload();
    await page.locator("[data-tab='profile']").click();
    const stored = (await host.invoke("profile_list")).json;
    assert(stored.length === 1 && stored[0].name === "Ana Putri", `profiles: ${JSON.stringify(stored)}`);
    await page.getByLabel("Select a profile to edit").selectOption(stored[0].id);
    await page.getByLabel("Your name").waitFor();
    assert((await page.getByLabel("Your name").inputValue()) === "Ana Putri", "the saved profile is not shown after a reload");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("agenda: a plan created for a profile, duplicated and deleted", async () => {
  const host = await setUpHost();
  try {
    const profile = { id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "",
      resumeDigest: "Go", jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English",
      codingLanguage: "Go", createdAt: 1, updatedAt: 1 };
    assert((await host.invoke("profile_save", { profile })).status === 200, "profile not saved");
    const { page, context, problems } = await openSettings(host);
    await page.locator("[data-tab='interviews']").click();
    await page.getByRole("button", { name: "Plan a session" }).first().click();
    await page.getByLabel("Plan title").fill("Interview | Backend | Acme");
    await page.getByLabel("Plan profile").selectOption(profile.id);
    assert((await page.locator("[data-preparation-field='position']").inputValue()) === "Backend Engineer", "the role was not filled");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByText("Plan saved.").waitFor();
    await page.getByRole("button", { name: "Duplicate" }).click();
    assert((await page.getByLabel("Plan title").inputValue()) === "Interview | Backend | Acme | copy", "duplicate title");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByText("Plan saved.").waitFor();
    assert((await host.invoke("interview_list")).json.length === 2, "two plans expected");
    await page.screenshot({ path: path.join(shots, "settings-interviews-plans-en-US.png") });
    await page.getByRole("button", { name: "Delete plan" }).click();
    await page.getByRole("button", { name: "Delete", exact: true }).click();
    await page.getByText("Select a plan or create one.").waitFor();
    const left = (await host.invoke("interview_list")).json;
    assert(left.length === 1 && left[0].title === "Interview | Backend | Acme", `plans: ${JSON.stringify(left)}`);
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("capture protection the desktop cannot give: every switch off and disabled with its reason, no offer, the stored choice kept", async () => {
  const data = mkdtempSync(path.join(tmpdir(), "parlune-e2e-"));
  try {
    // Chosen where the desktop protects, then opened on one that cannot.
    const protecting = await startSetUpTestHost(hostBinary, { env, data });
    assert((await protecting.invoke("set_window_mode", { stealth: true })).json?.stealth === true, "stealth not set");
    await protecting.stop();
    const host = await startTestHost(hostBinary, { env: { ...env, PARLUNE_TEST_CAPTURE_PROTECTION: "0" }, data });
    try {
      for (const [locale, reason, settingsName] of [
        ["en-US", "Not available on this desktop: screen shares and recordings show this window.", "Settings"],
        ["id-ID", "Tidak tersedia di desktop ini: berbagi layar dan rekaman tetap menampilkan jendela ini.", "Pengaturan"],
      ]) {
        const { page, context, problems } = await openSettings(host, { locale, stealthPrompt: true });
        await page.locator('[data-guide-page="dashboard"]').waitFor();
        await page.locator(".header-stealth").waitFor();
        assert(!(await page.getByRole("dialog").isVisible()), "the stealth offer was shown");
        const header = page.locator(".header-stealth [role=switch]");
        assert(!(await header.isChecked()) && (await header.isDisabled()), "the header switch claims or offers protection");
        assert((await page.locator(".header-stealth").getAttribute("title")) === reason, "the header gives no reason");
        await page.screenshot({ path: path.join(shots, `settings-unprotected-dashboard-${locale}.png`) });
        await openSection(page, "appearance", settingsName);
        const panel = page.locator("#settings-panel-appearance");
        await panel.getByText(reason).first().waitFor();
        // The two stealth switches and the private cursor, which needs the protection.
        assert((await panel.getByText(reason).count()) === 3, "each protection switch gives the reason once");
        for (const toggle of await panel.locator("[role=switch]").all()) {
          if (!/stealth|private cursor|kursor privat/i.test((await toggle.getAttribute("aria-label")) ?? "")) continue;
          assert(!(await toggle.isChecked()) && (await toggle.isDisabled()), "a section switch claims or offers protection");
        }
        await page.screenshot({ path: path.join(shots, `settings-unprotected-appearance-${locale}.png`) });
        assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
        await context.close();
      }
      assert(setting(host.database, "window_stealth") === true, "the stored choice was changed");
    } finally {
      await host.stop();
    }
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
});

await check("the AI import's failed copy stands in its kept room: nothing below it moves", async () => {
  const host = await setUpHost();
  try {
    for (const [locale, names] of [
      ["en-US", { add: "Add profile", open: "Import from another AI", copy: "Copy prompt", failed: "Copy manually via View prompt." }],
      ["id-ID", { add: "Tambah profil", open: "Impor dari AI lain", copy: "Salin prompt", failed: "Salin manual lewat Lihat prompt." }],
    ]) {
      const { page, context, problems } = await openSettings(host, { locale });
      await page.locator("[data-tab='profile']").click();
      await page.getByRole("button", { name: names.add }).click();
      await page.getByRole("button", { name: names.open }).click();
      // A desktop that refuses the clipboard.
      await page.evaluate(() => { navigator.clipboard.writeText = () => Promise.reject(new Error("refused")); });
      const tops = () => page.$$eval(".profile-ai-import details, .profile-ai-import textarea, .profile-fields > label",
        (found) => found.map((e) => Math.round(e.getBoundingClientRect().top)));
      const copy = page.getByRole("button", { name: names.copy, exact: true });
      await copy.scrollIntoViewIfNeeded();
      const before = await tops();
      await copy.click();
      await page.getByText(names.failed).waitFor();
      const after = await tops();
      await page.screenshot({ path: path.join(shots, `settings-ai-import-copy-failed-${locale}.png`) });
      assert(before.length >= 3 && JSON.stringify(before) === JSON.stringify(after), `${locale}: the fields moved from ${before} to ${after}`);
      assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
      await context.close();
    }
  } finally {
    await host.stop();
  }
});

await browser.close();
await peer.close();
finish();
