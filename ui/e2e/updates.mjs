// The update dialog in Chromium against the real parlune_test_host and a
// loopback HTTPS update site serving a release signed with the build's test
// key: it opens by itself once (also not again after a reload), and "Update
// now" shows a rising progress bar, then the install text, and the host ends 0
// with the verified file left in its updates folder.
//
//   node e2e/updates.mjs <parlune_test_host> <update-keys folder> <screenshot folder>
import { readdirSync, readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";
import { startSetUpTestHost } from "./support/test-host.mjs";
import { startUpdateSite } from "./support/update-site.mjs";

const [hostArg, keysArg, shotsArg] = process.argv.slice(2);
if (!hostArg || !keysArg || !shotsArg) {
  console.error("usage: node e2e/updates.mjs <parlune_test_host> <update-keys folder> <screenshot folder>");
  process.exit(2);
}
const hostBinary = path.resolve(hostArg);
const shots = path.resolve(shotsArg);
const site = await startUpdateSite(keysArg);
const { version, installer, bytes, env } = site;

const browser = await launchChromium();
const { check, finish } = checks();

const setUpHost = () => startSetUpTestHost(hostBinary, { env });

const dialog = (page) => page.locator(".update-dialog");

/** The general settings section, which holds the update button. */
async function openGeneral(page, settingsName) {
  if (!(await page.locator("#settings-tab-general").isVisible())) await page.getByRole("button", { name: settingsName, exact: true }).click();
  await page.locator("#settings-tab-general").click();
  await page.locator("#settings-panel-general").waitFor();
}

await check("the dialog opens by itself once, not again after closing or a reload; both languages", async () => {
  const host = await setUpHost();
  try {
    const { page, context, problems } = await openSettingsPage(browser, host.origin);
    await page.getByText(`Parlune ${version} available`).waitFor({ timeout: 20000 });
    await page.getByText("Perbaikan kecil dan pembaruan keamanan.").waitFor();
    await page.screenshot({ path: path.join(shots, "update-dialog-en-US.png") });
    await page.getByRole("button", { name: "Close updates" }).click();
    await dialog(page).waitFor({ state: "detached" });
    await page.reload();
    await page.locator(".settings-shell").waitFor();
    // The status has arrived once the button's badge shows the release.
    await openGeneral(page, "Settings");
    await page.locator(".update-button .update-badge").waitFor();
    assert(!(await dialog(page).isVisible()), "the dialog opened again after a reload");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();

    const second = await openSettingsPage(browser, host.origin, { locale: "id-ID" });
    await openGeneral(second.page, "Pengaturan");
    await second.page.locator(".update-button .update-badge").waitFor();
    assert(!(await dialog(second.page).isVisible()), "the dialog opened again in a new page");
    await second.page.locator(".update-button").click();
    await second.page.getByText(`Parlune ${version} tersedia`).waitFor();
    await second.page.screenshot({ path: path.join(shots, "update-dialog-id-ID.png") });
    await second.context.close();
  } finally {
    await host.stop();
  }
});

await check("Update now downloads with a rising progress bar, installs, and the host ends 0 keeping the file", async () => {
  const host = await setUpHost();
  try {
    const { page, context } = await openSettingsPage(browser, host.origin, { locale: "id-ID" });
    await page.getByText(`Parlune ${version} tersedia`).waitFor({ timeout: 20000 });
    await page.getByRole("button", { name: "Perbarui sekarang" }).click();
    const bar = page.getByRole("progressbar", { name: "Kemajuan pembaruan" });
    await bar.waitFor();
    const seen = new Set();
    let last = -1;
    let installing = false;
    for (let i = 0; i < 200 && last < 100; i++) {
      const value = await bar.evaluate((element) => element.value).catch(() => 100);
      assert(value >= last, `the progress fell from ${last} to ${value}`);
      if (value > 0 && value < 100 && ![...seen].some((v) => v > 0 && v < 100)) {
        await page.screenshot({ path: path.join(shots, "update-progress-id-ID.png") });
      }
      seen.add(value);
      last = value;
      if (await page.getByText("Memasang pembaruan…").isVisible().catch(() => false)) {
        installing = true;
        await page.screenshot({ path: path.join(shots, "update-installing-id-ID.png") }).catch(() => {});
        break;
      }
      await page.waitForTimeout(50);
    }
    assert(seen.size >= 2, `the progress bar never moved: ${[...seen].join(", ")}`);
    assert(installing, "the install text never showed");
    const code = await host.exited;
    assert(code === 0, `the host ended with ${code}`);
    const updates = path.join(host.folder, "updates");
    const folders = readdirSync(updates);
    assert(folders.length === 1, `updates holds ${folders.join(", ")}`);
    assert(readFileSync(path.join(updates, folders[0], installer)).equals(bytes), "the handed-over file differs from the release");
    await context.close();
  } finally {
    await host.stop();
    rmSync(host.folder, { recursive: true, force: true });
  }
});

await browser.close();
site.close();
finish();
