// The account screen and the sidebar's account menu in Chromium against the
// real parlune_test_host and the fake managed service as a program: an e-mail
// sign-in whose code the core asks in its prompt, the sign-out from the menu,
// and a Google sign-in completed by the browser's callback to the launched
// address; screenshots in both languages.
//
//   node e2e/account.mjs <parlune_test_host> <parlune_fake_managed> <screenshot folder>
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { exited, fetchWithin, outputMatch, until } from "./support/bounded.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";
import { startSetUpTestHost } from "./support/test-host.mjs";

const [hostBinary, serviceBinary, shots] = runArguments("account.mjs", [
  "parlune_test_host", "parlune_fake_managed", "screenshot folder",
]);

/** Starts the fake service; its origin and the certificate file the host must trust. */
async function startService() {
  const folder = mkdtempSync(path.join(tmpdir(), "parlune-managed-"));
  const ca = path.join(folder, "ca.pem");
  const child = spawn(serviceBinary, ["--ca", ca], { stdio: ["ignore", "pipe", "inherit"] });
  const [, origin] = await outputMatch(child, /listening (https:\/\/127\.0\.0\.1:\d+)/, 60_000, "the fake service's listening line");
  return {
    env: { PARLUNE_TEST_MANAGED_ORIGIN: origin, PARLUNE_TEST_MANAGED_CA: ca },
    async stop() {
      child.kill("SIGTERM");
      await exited(child, 20_000, "the fake service after SIGTERM");
      rmSync(folder, { recursive: true, force: true });
    },
  };
}

const service = await startService();
const browser = await launchChromium();
const { check, finish } = checks();
const words = {
  "en-US": { settings: "Settings", email: "Use email instead", send: "Send code", enter: "Enter code", verified: "VERIFIED ACCOUNT",
    signOut: "Sign out", signedOut: "You are signed out.", google: "Continue with Google", waiting: "Waiting for browser…",
    codeCaption: "Parlune — E-mail verification" },
  "id-ID": { settings: "Pengaturan", email: "Gunakan email", send: "Kirim kode", enter: "Masukkan kode", verified: "AKUN TERVERIFIKASI",
    signOut: "Keluar akun", signedOut: "Anda sudah keluar.", google: "Lanjutkan dengan Google", waiting: "Menunggu browser…",
    codeCaption: "Parlune — Verifikasi email" },
};

async function openAccount(host, locale) {
  const { page, context, problems } = await openSettingsPage(browser, host.origin, { locale });
  await page.getByRole("button", { name: words[locale].settings, exact: true }).click();
  await page.locator("#settings-tab-account").click();
  await page.locator("#settings-panel-account").waitFor();
  return { page, context, problems };
}

const stored = async (host) =>
  (await host.control("GET /test/credential?service=quarel-managed-account&user=session")).status === 200;

await check("an e-mailed code typed into the core's prompt signs in; the menu signs out; in both languages", async () => {
  const host = await startSetUpTestHost(hostBinary, { env: service.env });
  try {
    for (const locale of ["en-US", "id-ID"]) {
      const w = words[locale];
      const { page, context, problems } = await openAccount(host, locale);
      await page.getByRole("button", { name: w.email }).click();
      await page.locator("#account-email").fill("rina@example.com");
      await page.getByRole("button", { name: w.send }).click();
      await page.getByRole("button", { name: w.enter }).waitFor();
      await page.screenshot({ path: path.join(shots, `account-code-${locale}.png`) });

      await host.control("/test/prompt", ["123456"]);
      await page.getByRole("button", { name: w.enter }).click();
      await page.getByText(w.verified).waitFor();
      assert(await page.locator(".account-identity h3").innerText() === "rina@example.com", "the identity shows another address");
      assert(await stored(host), "the sign-in was not stored");
      const prompts = (await host.control("GET /test/prompts")).json;
      // The core's own prompt speaks the page's language.
      assert(prompts.at(-1).caption === w.codeCaption, `prompt: ${JSON.stringify(prompts.at(-1))}`);
      assert(!(await page.content()).includes("123456"), "the code reached the page");
      await page.evaluate(() => document.fonts.ready);
      await page.screenshot({ path: path.join(shots, `account-signed-in-${locale}.png`) });

      await page.locator(".account-menu-button").click();
      assert(await page.locator(".account-menu-email").innerText() === "rina@example.com", "the menu names another address");
      await page.screenshot({ path: path.join(shots, `account-menu-${locale}.png`) });
      await page.getByRole("menuitem", { name: w.signOut }).click();
      await page.getByText(w.signedOut).waitFor();
      assert(!(await stored(host)), "the sign-in is still stored after the sign-out");
      assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
      await context.close();
    }
  } finally {
    await host.stop();
  }
});

await check("Google: the launched address's callback signs in; a cancelled wait leaves the user signed out", async () => {
  const host = await startSetUpTestHost(hostBinary, { env: service.env });
  try {
    const w = words["en-US"];
    const { page, context, problems } = await openAccount(host, "en-US");
    const launched = (count) =>
      until(async () => {
        const list = (await host.control("GET /test/launched")).json;
        return list.length >= count && list.at(-1);
      }, 30_000, `launched address ${count}`);

    await page.getByRole("button", { name: w.google }).click();
    await page.getByText(w.waiting).waitFor();
    await launched(1);
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(shots, "account-google-waiting-en-US.png") });
    await page.getByRole("button", { name: "Cancel sign-in" }).click();
    await page.getByRole("button", { name: w.google }).waitFor();
    assert(!(await stored(host)), "a cancelled Google sign-in stored a session");

    await page.getByRole("button", { name: w.google }).click();
    const address = new URL(await launched(2));
    assert(address.origin === "https://p.auth.parlune.app" && address.pathname === "/auth/v1/authorize", `opened ${address}`);
    const callback = new URL(address.searchParams.get("redirect_to"));
    assert(callback.hostname === "127.0.0.1", `callback at ${callback}`);
    callback.searchParams.set("code", "google-code");
    const answered = await fetchWithin(callback);
    assert(answered.ok, `the callback answered ${answered.status}`);
    await page.getByText(w.verified).waitFor();
    assert(await page.locator(".account-identity h3").innerText() === "google.user@example.com", "the Google address is not shown");
    assert(await stored(host), "the Google sign-in was not stored");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await browser.close();
await service.stop();
finish();
