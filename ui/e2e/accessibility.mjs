// Every screen of the three pages in Chromium against the real parlune_test_host,
// checked by axe-core in both languages: text contrast (WCAG AA), names of
// buttons and fields, and ARIA. Each exception below says why it stands.
//
//   node e2e/accessibility.mjs <parlune_test_host> <screenshot folder>
import path from "node:path";
import { AxeBuilder } from "@axe-core/playwright";
import { runArguments } from "./support/arguments.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { startSetUpTestHost, startTestHost } from "./support/test-host.mjs";

const [hostBinary, shots] = runArguments("accessibility.mjs", ["parlune_test_host", "screenshot folder"]);

const browser = await launchChromium();
const { check, finish } = checks();
const locales = ["en-US", "id-ID"];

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
  // Entry animations end first, so contrast is read on the final colours.
  await page.evaluate(() => Promise.all(document.getAnimations().map((a) => a.finished.catch(() => null))));
  await page.screenshot({ path: path.join(shots, `a11y-${screen.replace(/[^A-Za-z0-9-]+/g, "-")}.png`) });
  const result = await new AxeBuilder({ page }).withRules(rules).analyze();
  const lines = [];
  for (const violation of result.violations) {
    for (const node of violation.nodes) {
      if (excepted(violation, node)) continue;
      lines.push(`${screen}: ${violation.id} at ${node.target.join(" ")}: ${node.failureSummary?.split("\n").slice(1).join(" ").trim()}`);
    }
  }
  return lines;
}

async function open(host, file, { locale, viewport, window } = {}) {
  const context = await browser.newContext({ viewport });
  await context.addInitScript(([tag]) => {
    if (!localStorage.getItem("mirtoai_locale")) localStorage.setItem("mirtoai_locale", tag);
    localStorage.setItem("parlune_stealth_prompt", "seen");
  }, [locale]);
  const page = await context.newPage();
  await page.goto(`${host.origin}/${file}${window ? `?window=${window}` : ""}`);
  return { page, context };
}

const word = (locale, en, id) => (locale === "en-US" ? en : id);

async function openSection(page, locale, id) {
  if (!(await page.locator(`#settings-tab-${id}`).isVisible()))
    await page.getByRole("button", { name: word(locale, "Settings", "Pengaturan"), exact: true }).click();
  await page.locator(`#settings-tab-${id}`).click();
  await page.locator(`#settings-panel-${id}`).waitFor();
}

const mainTabs = ["dashboard", "workspace", "interviews", "profile", "history", "practice"];
const sections = ["general", "account", "audio", "providers", "appearance", "hotkeys", "privacy", "diagnostics"];

await check("settings: every tab and section, in both languages, meets the contrast, name and ARIA rules", async () => {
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
      await page.getByRole("button", { name: word(locale, "Notifications", "Notifikasi"), exact: true }).click();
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

await check("the first-run wizard and the stealth offer, in both languages", async () => {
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

await check("the overlay in each mode with its panels, on its own dark surface, in both languages", async () => {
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

await check("the practice page's set-up and history, in both languages", async () => {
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

await browser.close();
finish();
