// The settings page in Chromium against the real parlune_test_host: the
// first-run wizard with a key typed into the core's prompt, the sections
// against the real core, and screenshots of every shown tab in both languages.
//
//   node e2e/settings.mjs <parlune_test_host> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { startProviderPeer, startTestHost } from "./support/test-host.mjs";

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

async function openSettings(host, { locale = "en-US" } = {}) {
  const context = await browser.newContext({ viewport: { width: 1200, height: 780 } });
  await context.addInitScript((tag) => {
    if (!localStorage.getItem("mirtoai_locale")) localStorage.setItem("mirtoai_locale", tag);
  }, locale);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${host.origin}/settings.html`);
  return { page, context, problems };
}

const bodyText = (page) => page.evaluate(() => document.body.innerText);

await check("a fresh start opens the wizard; a key typed into the prompt is stored; the dashboard follows, also after a reload", async () => {
  const host = await startTestHost(hostBinary, { env });
  try {
    const { page, context, problems } = await openSettings(host);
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
    await page.getByRole("button", { name: "Open dashboard" }).click();
    await page.locator('[data-guide-page="dashboard"]').waitFor();

    assert(setting(host.database, "assistant_config").setupVersion === 1, "setupVersion is not 1");
    const prefs = setting(host.database, "app_preferences");
    assert(prefs.onboardingCompleted === true && prefs.onboardingStep === 4, `preferences: ${JSON.stringify(prefs)}`);
    await page.reload();
    await page.locator('[data-guide-page="dashboard"]').waitFor();
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

async function setUpHost() {
  const host = await startTestHost(hostBinary, { env });
  const config = (await host.invoke("assistant_get")).json;
  await host.invoke("assistant_save", { config: { ...config, setupVersion: 1 } });
  return host;
}

const sectionIds = ["general", "providers", "appearance", "hotkeys", "privacy", "diagnostics"];

await check("every shown tab in both languages, with no text of the other language's rejection", async () => {
  const host = await setUpHost();
  try {
    for (const locale of ["en-US", "id-ID"]) {
      const { page, context, problems } = await openSettings(host, { locale });
      await page.locator(".settings-shell").waitFor();
      for (const tab of ["dashboard", ...sectionIds]) {
        if (tab === "dashboard") await page.locator('[data-guide-page="dashboard"]').waitFor();
        else {
          if (!(await page.locator(`#settings-tab-${tab}`).isVisible())) await page.getByRole("button", { name: locale === "en-US" ? "Settings" : "Pengaturan", exact: true }).click();
          await page.locator(`#settings-tab-${tab}`).click();
          await page.locator(`#settings-panel-${tab}`).waitFor();
        }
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
    await page.locator(".settings-shell").waitFor();
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await page.locator("#settings-tab-providers").click();
    const groq = page.locator('[data-provider="groq"]');
    await host.control("/test/prompt", ["sk-test"]);
    await groq.getByRole("button", { name: "Connect key" }).click();
    await page.getByText("Connection verified.").waitFor();
    await groq.getByText("Configured").waitFor();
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
    await page.locator(".settings-shell").waitFor();
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await page.locator("#settings-tab-privacy").click();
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
    await page.locator(".settings-shell").waitFor();
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await page.locator("#settings-tab-hotkeys").click();
    const row = page.getByRole("textbox", { name: "Solve screen" });
    await row.waitFor();
    const taken = await page.getByRole("textbox", { name: "Show / hide overlay" }).inputValue();
    await row.fill(taken);
    await page.getByRole("button", { name: "Save Solve screen" }).click();
    await page.locator(".notice-error").first().waitFor();
    await page.screenshot({ path: path.join(shots, "settings-hotkeys-refused-en-US.png") });
    await context.close();
  } finally {
    await host.stop();
  }
});

await browser.close();
await peer.close();
finish();
