// Every screen of the three pages in Chromium against the real parlune_test_host,
// checked by axe-core in both languages: text contrast (WCAG AA), names of
// buttons and fields, and ARIA. Each exception below says why it stands. With
// a language tag last, only that language is walked (ctest runs the two side
// by side).
//
//   node e2e/accessibility.mjs <parlune_test_host> <parlune_fake_ai> <update-keys folder> <screenshot folder> [en-US|id-ID]
import { mkdirSync } from "node:fs";
import path from "node:path";
import { AxeBuilder } from "@axe-core/playwright";
import { assert, checks, launchChromium, within } from "./support/browser.mjs";
import { playOnDevice, speech, spoken, startFakeAi } from "./support/fake-ai.mjs";
import { startSetUpTestHost, startTestHost } from "./support/test-host.mjs";
import { startUpdateSite } from "./support/update-site.mjs";

const [hostArg, fakeArg, keysArg, shotsArg, localeArg] = process.argv.slice(2);
const allLocales = ["en-US", "id-ID"];
if (!hostArg || !fakeArg || !keysArg || !shotsArg || (localeArg && !allLocales.includes(localeArg))) {
  console.error("usage: node e2e/accessibility.mjs <parlune_test_host> <parlune_fake_ai> <update-keys folder> <screenshot folder> [en-US|id-ID]");
  process.exit(2);
}
const hostBinary = path.resolve(hostArg);
const shots = path.resolve(shotsArg);
mkdirSync(shots, { recursive: true });

const browser = await launchChromium();
const { check, finish } = checks();
const locales = localeArg ? [localeArg] : allLocales;

// The rules the pages are held to: contrast, names, and ARIA use.
const rules = [
  "color-contrast", "button-name", "input-button-name", "label", "select-name", "link-name", "image-alt",
  "aria-allowed-attr", "aria-allowed-role", "aria-command-name", "aria-dialog-name", "aria-hidden-focus",
  "aria-input-field-name", "aria-prohibited-attr", "aria-required-attr", "aria-required-children",
  "aria-required-parent", "aria-roles", "aria-toggle-field-name", "aria-valid-attr", "aria-valid-attr-value",
  "nested-interactive", "duplicate-id-aria",
];

// Exceptions, each with its reason.
const exceptions = [
  // Disabled controls are exempt from contrast in WCAG 1.4.3 and drawn at 40% on purpose.
  { rule: "color-contrast", selector: ":disabled" },
];

const excepted = (violation, node) =>
  exceptions.some((e) => e.rule === violation.id && node.target.some((t) => String(t).includes(e.selector)));

/** Runs axe on what the page shows now; returns the violations as readable lines. */
async function audit(page, screen) {
  await page.evaluate(() => document.fonts.ready);
  // Entry animations end first, so contrast is read on the final colours; a
  // looping one (a pulse, a spinner) never ends and is not waited for.
  await within(page.evaluate(() => Promise.all(document.getAnimations()
    .filter((a) => a.effect?.getComputedTiming().endTime !== Infinity)
    .map((a) => a.finished.catch(() => null)))), 10_000, `${screen}: the animations`);
  await page.screenshot({ path: path.join(shots, `a11y-${screen.replace(/[^A-Za-z0-9-]+/g, "-")}.png`) });
  const result = await within(new AxeBuilder({ page }).withRules(rules).analyze(), 30_000, `${screen}: axe`);
  const lines = [];
  for (const violation of result.violations) {
    for (const node of violation.nodes) {
      if (excepted(violation, node)) continue;
      lines.push(`${screen}: ${violation.id} at ${node.target.join(" ")}: ${node.failureSummary?.split("\n").slice(1).join(" ").trim()}`);
    }
  }
  return lines;
}

async function open(host, file, { locale, viewport, window, noVoice = false } = {}) {
  const context = await browser.newContext({ viewport });
  // Every wait of the walk is bounded, so a screen that never comes fails the check.
  context.setDefaultTimeout(15_000);
  await context.addInitScript(([tag, silent]) => {
    if (!localStorage.getItem("mirtoai_locale")) localStorage.setItem("mirtoai_locale", tag);
    localStorage.setItem("parlune_stealth_prompt", "seen");
    // No system voice: the practice questions are shown to be read.
    if (silent) Object.defineProperty(window, "speechSynthesis", { value: undefined });
  }, [locale, noVoice]);
  const page = await context.newPage();
  await page.goto(`${host.origin}/${file}${window ? `?window=${window}` : ""}`);
  return { page, context };
}

const reminder = () => ({ title: "HR call", scheduledAt: Date.now() + 600_000, planId: "plan-1", minutesBefore: 10, nativeSent: false });

const word = (locale, en, id) => (locale === "en-US" ? en : id);

async function openSection(page, locale, id) {
  if (!(await page.locator(`#settings-tab-${id}`).isVisible()))
    await page.getByRole("button", { name: word(locale, "Settings", "Pengaturan"), exact: true }).click();
  await page.locator(`#settings-tab-${id}`).click();
  await page.locator(`#settings-panel-${id}`).waitFor();
}

const mainTabs = ["dashboard", "workspace", "interviews", "profile", "history", "practice"];
const sections = ["general", "account", "audio", "providers", "appearance", "hotkeys", "privacy", "diagnostics"];

await check("settings: every tab and section, in each language, meets the contrast, name and ARIA rules", async () => {
  const host = await startSetUpTestHost(hostBinary);
  const found = [];
  try {
    for (const locale of locales) {
      const { page, context } = await open(host, "settings.html", { locale, viewport: { width: 1280, height: 800 } });
      await page.locator(".settings-shell").waitFor();
      for (const tab of mainTabs) {
        await page.locator(`[data-tab='${tab}']`).click();
        found.push(...(await audit(page, `settings ${tab} ${locale}`)));
      }
      // A reminder that fell due, in the notice stack.
      await host.control("/test/emit", { event: "interview-reminder", payload: reminder() });
      await page.locator(".reminder-banner").waitFor();
      found.push(...(await audit(page, `settings reminder ${locale}`)));
      await page.getByRole("button", { name: word(locale, "Dismiss reminder", "Tutup pengingat"), exact: true }).click();
      // The forms behind the empty lists' first actions.
      await page.locator("[data-tab='interviews']").click();
      await page.locator(".agenda-empty button").click();
      found.push(...(await audit(page, `settings plan form ${locale}`)));
      // The new plan is an unsaved draft, so closing the window asks first.
      assert((await host.control("/test/close", { label: "settings" })).status === 204, "close refused");
      await page.getByRole("dialog").waitFor();
      found.push(...(await audit(page, `settings close guard ${locale}`)));
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").waitFor({ state: "detached" });
      await page.getByRole("button", { name: word(locale, "Company", "Perusahaan"), exact: true }).click();
      await page.locator(".agenda-empty button").click();
      found.push(...(await audit(page, `settings company form ${locale}`)));
      await page.locator("[data-tab='profile']").click();
      await page.getByRole("button", { name: word(locale, "Add profile", "Tambah profil"), exact: true }).click();
      found.push(...(await audit(page, `settings profile editor ${locale}`)));
      // The header's dialogs.
      // Its name counts the unread reminder too.
      await page.getByRole("button", { name: new RegExp(`^${word(locale, "Notifications", "Notifikasi")}`) }).click();
      await page.getByRole("dialog").waitFor();
      found.push(...(await audit(page, `settings notifications ${locale}`)));
      await page.keyboard.press("Escape");
      for (const id of sections) {
        await openSection(page, locale, id);
        found.push(...(await audit(page, `settings ${id} ${locale}`)));
      }
      for (const tool of [word(locale, "Start guide", "Mulai panduan"), word(locale, "Video tutorials", "Video tutorial")]) {
        const button = page.getByRole("button", { name: tool, exact: true });
        if (await button.isVisible()) {
          await button.click();
          found.push(...(await audit(page, `settings ${tool} ${locale}`)));
        }
      }
      await page.screenshot({ path: path.join(shots, `a11y-settings-last-${locale}.png`) });
      await context.close();
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

await check("the first-run wizard and the stealth offer, in each language", async () => {
  const host = await startTestHost(hostBinary);
  const found = [];
  try {
    for (const locale of locales) {
      const { page, context } = await open(host, "settings.html", { locale, viewport: { width: 1280, height: 800 } });
      await page.locator(".settings-shell, .wizard, [data-guide-page]").first().waitFor();
      found.push(...(await audit(page, `wizard ${locale}`)));
      await context.close();
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

const overlayModes = ["interview", "meeting", "translate", "assistant", "teleprompter"];

await check("the overlay in each mode with its panels, on its own dark surface, in each language", async () => {
  const host = await startSetUpTestHost(hostBinary);
  const found = [];
  try {
    const config = (await host.invoke("assistant_get")).json;
    for (const mode of overlayModes) {
      await host.invoke("assistant_save", { config: { ...config, mode } });
      for (const locale of locales) {
        const { page, context } = await open(host, "index.html", { locale, viewport: { width: 680, height: 420 } });
        await page.locator(".overlay-surface, .overlay-root, main").first().waitFor();
        // The translucent surface is measured over black, the stand-in for whatever lies behind it.
        await page.addStyleTag({ content: "html { background: #000 !important; }" });
        found.push(...(await audit(page, `overlay ${mode} ${locale}`)));
        if (mode === "interview") {
          await host.control("/test/emit", { event: "interview-reminder", payload: reminder() });
          await page.locator(".reminder-banner").waitFor();
          found.push(...(await audit(page, `overlay reminder ${locale}`)));
          await page.getByRole("button", { name: word(locale, "Dismiss reminder", "Tutup pengingat"), exact: true }).click();
          for (const [label, panel] of [[word(locale, "Overlay quick settings", "Pengaturan cepat overlay"), "dialog"], [word(locale, "More actions", "Tindakan lainnya"), "menu"]]) {
            await page.getByRole("button", { name: label, exact: true }).click();
            await page.getByRole(panel).first().waitFor();
            found.push(...(await audit(page, `overlay ${label} ${locale}`)));
            await page.keyboard.press("Escape");
          }
        }
        await context.close();
      }
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

await check("the practice page's set-up and history, in each language", async () => {
  const host = await startSetUpTestHost(hostBinary);
  const found = [];
  try {
    for (const locale of locales) {
      const { page, context } = await open(host, "practice.html", { locale, viewport: { width: 1280, height: 800 } });
      await page.locator("main, .practice-page").first().waitFor();
      found.push(...(await audit(page, `practice ${locale}`)));
      await page.getByRole("button", { name: word(locale, "Practice history", "Riwayat latihan"), exact: true }).click();
      await page.getByRole("heading", { name: word(locale, "Practice history", "Riwayat latihan") }).waitFor();
      found.push(...(await audit(page, `practice history ${locale}`)));
      await context.close();
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

const fake = await startFakeAi(fakeArg);

/** A host with both keys stored through the fake AI, a profile and a scripted microphone. */
async function sessionHost(profile) {
  const host = await startSetUpTestHost(hostBinary, { env: fake.env });
  await host.control("/test/prompt", ["sk-typed", "gsk-typed"]);
  for (const provider of ["openAi", "groq"]) {
    assert((await host.invoke("secret_configure", { provider })).status === 200, `the ${provider} key was not stored`);
  }
  assert((await host.invoke("profile_save", { profile })).status === 200, "profile_save failed");
  await playOnDevice(host, "mic", "Headset", speech("I built Go services at Acme."));
  return host;
}

const profile = {
  id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "",
  resumeDigest: "Built Go services at Acme.", jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English",
  answerLanguage: "English", codingLanguage: "Go", createdAt: 1, updatedAt: 1,
};

await check("the practice room while a question waits, while recording, and its review, in each language", async () => {
  const host = await sessionHost(profile);
  const found = [];
  try {
    for (const locale of locales) {
      const { page, context } = await open(host, "practice.html", { locale, viewport: { width: 1100, height: 900 }, noVoice: true });
      await page.getByLabel(word(locale, "Interviewer voice", "Suara pewawancara")).selectOption("windows");
      await fake.says({ questions: ["Tell me about your Go work.", "Why Acme?"] });
      await page.getByRole("button", { name: word(locale, "Start practice", "Mulai latihan") }).click();
      const answer = page.getByRole("button", { name: word(locale, "Start answering", "Mulai menjawab") });
      await answer.waitFor();
      found.push(...(await audit(page, `practice question ${locale}`)));
      await fake.heard("I built Go services at Acme.");
      await fake.says({ items: [{ verdict: "partial", strength: "Concrete.", improvement: "Name a result.", evidence: "Go services" }] });
      await answer.click();
      await page.getByRole("button", { name: word(locale, "Finish answer", "Selesai menjawab") }).waitFor();
      found.push(...(await audit(page, `practice recording ${locale}`)));
      await spoken(page, host, locales.indexOf(locale) + 1);
      await page.getByRole("button", { name: word(locale, "End", "Akhiri"), exact: true }).click();
      await page.getByRole("heading", { name: word(locale, "Review your answers", "Tinjau jawaban Anda") }).waitFor();
      await page.locator("[data-verdict]").first().waitFor();
      found.push(...(await audit(page, `practice review ${locale}`)));
      await context.close();
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

await check("the session preflight's dialog in the launcher and the overlay, in each language", async () => {
  // No experience in the profile: the preflight asks before it starts.
  const host = await sessionHost({ ...profile, resumeDigest: "" });
  const found = [];
  try {
    await playOnDevice(host, "loopback", "Speakers", speech("Hello."));
    const config = (await host.invoke("assistant_get")).json;
    await host.invoke("assistant_save", { config: { ...config, profileId: profile.id, mode: "interview", interviewPlanId: null } });
    for (const locale of locales) {
      const title = word(locale, "Complete your session preparation?", "Lengkapi persiapan sesi?");
      const start = word(locale, "Start session", "Mulai sesi");
      const settings = await open(host, "settings.html", { locale, viewport: { width: 1280, height: 800 } });
      await settings.page.locator("[data-tab='workspace']").click();
      await settings.page.getByText(word(locale, "Ready to start", "Siap dimulai")).waitFor();
      await settings.page.getByRole("button", { name: start, exact: true }).click();
      await settings.page.getByRole("dialog", { name: title }).waitFor();
      found.push(...(await audit(settings.page, `settings preflight ${locale}`)));
      await settings.context.close();

      const overlay = await open(host, "index.html", { locale, viewport: { width: 680, height: 420 } });
      await overlay.page.addStyleTag({ content: "html { background: #000 !important; }" });
      await overlay.page.getByRole("button", { name: start, exact: true }).click();
      await overlay.page.getByRole("dialog", { name: title }).waitFor();
      found.push(...(await audit(overlay.page, `overlay preflight ${locale}`)));
      await overlay.context.close();
    }
  } finally {
    await host.stop();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

await check("the update dialog with a release and while it downloads, in each language", async () => {
  const site = await startUpdateSite(keysArg);
  const host = await startSetUpTestHost(hostBinary, { env: site.env });
  const found = [];
  try {
    for (const locale of locales) {
      const { page, context } = await open(host, "settings.html", { locale, viewport: { width: 1280, height: 800 } });
      // It opens by itself once; after that the general section's button opens it.
      const dialog = page.locator(".update-dialog");
      if (locale === locales[0]) {
        await dialog.waitFor({ timeout: 20_000 });
      } else {
        await openSection(page, locale, "general");
        await page.locator(".update-button .update-badge").waitFor();
        await page.locator(".update-button").click();
      }
      await page.getByText(word(locale, `Parlune ${site.version} available`, `Parlune ${site.version} tersedia`)).waitFor();
      found.push(...(await audit(page, `update dialog ${locale}`)));
      await context.close();
    }
    // The download's progress, once: starting it ends the host when it is done.
    if (locales.includes("id-ID")) {
      const { page, context } = await open(host, "settings.html", { locale: "id-ID", viewport: { width: 1280, height: 800 } });
      await openSection(page, "id-ID", "general");
      await page.locator(".update-button .update-badge").waitFor();
      await page.locator(".update-button").click();
      await page.getByRole("button", { name: "Perbarui sekarang" }).click();
      await page.getByRole("progressbar", { name: "Kemajuan pembaruan" }).waitFor();
      found.push(...(await audit(page, "update progress id-ID")));
      await context.close();
    }
  } finally {
    await host.stop();
    site.close();
  }
  assert(found.length === 0, `\n${found.join("\n")}`);
});

fake.stop();
await browser.close();
finish();
