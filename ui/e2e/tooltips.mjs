// The pages' own tooltips in Chromium against the real parlune_test_host: a
// tooltip shows its element's title, and is gone, without coming back with the
// old text, when a click changes the element's label ("Play script" becomes
// "Stop scrolling"), takes the page away ("Prepare session" opens the Start tab)
// or opens the element's menu ("App options"). Screenshots in both languages.
//
//   node e2e/tooltips.mjs <parlune_test_host> <screenshot folder>
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { plan, profile } from "./support/backend-plan.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";
import { startSetUpTestHost } from "./support/test-host.mjs";

const [hostBinary, shots] = runArguments("tooltips.mjs", ["parlune_test_host", "screenshot folder"]);

const browser = await launchChromium();
const { check, finish } = checks();

// Before the page's scripts: every text the tooltip showed, in order (null while hidden).
function recordTooltips() {
  window.__tooltips = [];
  let last = null;
  new MutationObserver(() => {
    const tip = document.querySelector(".page-tooltip");
    const now = tip && !tip.hidden ? tip.textContent : null;
    if (now !== last) window.__tooltips.push((last = now));
  }).observe(document, { subtree: true, childList: true, attributes: true, characterData: true });
}

/** Hovers the element, waits for its tooltip and checks that it shows the element's title. */
async function tooltipOver(page, element) {
  await element.hover();
  const tip = page.locator(".page-tooltip:not([hidden])");
  await tip.waitFor();
  const title = await element.getAttribute("title");
  assert((await tip.textContent()) === title, `the tooltip shows ${await tip.textContent()}, not ${title}`);
  const [box, inside] = [await tip.boundingBox(), page.viewportSize()];
  assert(box.x >= 0 && box.y >= 0 && box.x + box.width <= inside.width && box.y + box.height <= inside.height, "the tooltip leaves the window");
  assert((await tip.getAttribute("aria-hidden")) === "true", "the tooltip is read out beside its element's own name");
  return title;
}

/**
 * After a click on the hovered element: the tooltip is gone at once, and in
 * four of its delays with the pointer still there it never showed `old` again.
 */
async function goneAfter(page, old) {
  assert(!(await page.locator(".page-tooltip:not([hidden])").count()), "the tooltip stayed after the click");
  await page.waitForTimeout(2000);
  const seen = await page.evaluate(() => window.__tooltips);
  const after = seen.slice(seen.lastIndexOf(old) + 1);
  assert(after[0] === null && !after.includes(old), `the tooltip showed ${JSON.stringify(seen)}`);
}

for (const locale of ["en-US", "id-ID"]) {
  const english = locale === "en-US";

  await check(`${locale}: the overlay's play button drops its tooltip when its label changes`, async () => {
    const host = await startSetUpTestHost(hostBinary);
    try {
      await host.invoke("profile_save", { profile });
      const config = (await host.invoke("assistant_get")).json;
      await host.invoke("assistant_save", { config: { ...config, profileId: profile.id, mode: "teleprompter" } });
      const script = { id: "3c9e1a20-5b7d-4f1e-9a2b-6c8d0e4f1a3b", profileId: profile.id, title: "Opening", position: "", company: "",
        vacancy: "", content: "Good morning and thank you for having me today.", selected: false, createdAt: 0, updatedAt: 0 };
      await host.invoke("teleprompter_save", { script });
      await host.invoke("teleprompter_select", { profileId: profile.id, id: script.id });
      const context = await browser.newContext({ viewport: { width: 680, height: 360 } });
      await context.addInitScript((tag) => localStorage.setItem("mirtoai_locale", tag), locale);
      await context.addInitScript(recordTooltips);
      const page = await context.newPage();
      const problems = [];
      page.on("pageerror", (error) => problems.push(error.message));
      await page.goto(`${host.origin}/index.html`);
      await page.getByText(script.content).waitFor();

      const play = page.locator(".overlay-start");
      const old = await tooltipOver(page, play);
      if (english) assert(old === "Play script", `the play button's title is ${old}`);
      await page.screenshot({ path: path.join(shots, `tooltip-overlay-${locale}.png`) });
      await play.click();
      await page.waitForFunction((was) => document.querySelector(".overlay-start").title !== was, old);
      await goneAfter(page, old);
      await page.screenshot({ path: path.join(shots, `tooltip-overlay-clicked-${locale}.png`) });
      assert(problems.length === 0, problems.join("; "));
      await context.close();
    } finally {
      await host.stop();
    }
  });

  await check(`${locale}: the plan's prepare button and the app menu leave no tooltip standing`, async () => {
    const host = await startSetUpTestHost(hostBinary);
    try {
      await host.invoke("profile_save", { profile });
      await host.invoke("interview_save", { plan });
      const { page, context, problems } = await openSettingsPage(browser, host.origin, { locale });
      await page.evaluate(recordTooltips);
      await page.locator("[data-tab='interviews']").click();
      await page.locator(".agenda-list li button").first().click();
      const prepare = page.locator(".agenda-footer button[title]").nth(1);
      await prepare.and(page.locator(":enabled")).waitFor();
      const old = await tooltipOver(page, prepare);
      if (english) assert(old.startsWith("Loads the plan's profile"), `the prepare button's title is ${old}`);
      await page.screenshot({ path: path.join(shots, `tooltip-settings-${locale}.png`) });
      await prepare.click();
      await page.locator("[data-tab='workspace'][aria-current='page']").waitFor();
      await goneAfter(page, old);

      const options = page.getByRole("button", { name: english ? "App options" : "Opsi aplikasi", exact: true });
      const menuTitle = await tooltipOver(page, options);
      if (english) assert(menuTitle === "App options", `the app menu's title is ${menuTitle}`);
      await options.click();
      await page.getByRole("menu").waitFor();
      await goneAfter(page, menuTitle);
      await page.screenshot({ path: path.join(shots, `tooltip-settings-menu-${locale}.png`) });
      assert(problems.length === 0, problems.join("; "));
      await context.close();
    } finally {
      await host.stop();
    }
  });
}

await browser.close();
finish();
