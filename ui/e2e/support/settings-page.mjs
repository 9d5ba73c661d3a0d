// The settings page in a fresh browser context: the locale chosen, the
// stealth prompt already answered, and, for a scripted IPC host, its endpoint
// on the page's global object as the desktop program puts it there.
export async function openSettingsPage(browser, origin, { locale = "en-US", viewport = { width: 1200, height: 780 }, ipc = null, timezoneId } = {}) {
  const context = await browser.newContext({ viewport, timezoneId });
  await context.addInitScript(([tag, endpoint]) => {
    if (endpoint) window.__PARLUNE_IPC__ = endpoint;
    localStorage.setItem("mirtoai_locale", tag);
    localStorage.setItem("parlune_stealth_prompt", "seen");
  }, [locale, ipc]);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${origin}/settings.html`);
  await page.locator(".settings-shell").waitFor();
  return { page, context, problems };
}
