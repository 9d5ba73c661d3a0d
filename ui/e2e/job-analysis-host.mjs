// The plan's job analysis in Chromium against the real parlune_test_host and
// parlune_fake_ai: the key typed into the core's prompt, an analysis run from
// the section, two requirements ticked and "Prepare practice", whose selection
// job_analysis_get then reads; a screenshot.
//
//   node e2e/job-analysis-host.mjs <parlune_test_host> <parlune_fake_ai> <screenshot folder>
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { analysisReply, plan, profile } from "./support/backend-plan.mjs";
import { until } from "./support/bounded.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { sse, startFakeAi } from "./support/fake-ai.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";
import { startSetUpTestHost } from "./support/test-host.mjs";

const [hostBinary, fakeBinary, shots] = runArguments("job-analysis-host.mjs", ["parlune_test_host", "parlune_fake_ai", "screenshot folder"]);
const fake = await startFakeAi(fakeBinary);
const reply = analysisReply("Core skills only.");

const browser = await launchChromium();
const { check, finish } = checks();

await check("an analysis run from the section against the real core; the ticked requirements are what practice reads", async () => {
  const host = await startSetUpTestHost(hostBinary, {
    env: { PARLUNE_TEST_OPENAI_ORIGIN: fake.origin, PARLUNE_TEST_GROQ_ORIGIN: fake.origin },
  });
  try {
    await host.control("/test/prompt", ["sk-typed"]);
    assert((await host.invoke("secret_configure", { provider: "openAi" })).status === 200, "the key was not stored");
    assert((await host.invoke("profile_save", { profile })).status === 200, "profile_save failed");
    assert((await host.invoke("interview_save", { plan })).status === 200, "interview_save failed");
    await fake.queue("/v1/responses", { contentType: "text/event-stream",
      pieces: [sse("response.output_text.delta", { item_id: "msg_1", delta: JSON.stringify(reply) }),
        sse("response.completed", { response: { id: "resp_1", status: "completed" } })] });

    const { page, context, problems } = await openSettingsPage(browser, host.origin, { viewport: { width: 1200, height: 900 } });
    await page.locator("[data-tab='interviews']").click();
    await page.locator(".agenda-list li button").first().click();
    await page.getByRole("button", { name: "Preparation", exact: true }).click();
    await page.locator(".job-analysis-head button.primary").click();
    await page.locator(".job-analysis-row").nth(1).waitFor();
    const checkboxes = page.locator(".job-analysis-row input[type=checkbox]");
    await checkboxes.nth(0).check();
    await checkboxes.nth(1).check();
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(shots, "job-analysis-host-en-US.png"), fullPage: true });
    await page.locator(".job-analysis-foot button.primary").click();

    // Practice belongs to the practice window; the selection is stored first.
    const stored = await until(async () => {
      const got = (await host.invoke("job_analysis_get", { planId: plan.id, language: "en-US" })).json;
      return got?.analysis?.selectedIds?.length === 2 && got;
    }, 30_000, "the stored selection of two");
    assert(JSON.stringify(stored.analysis.selectedIds) === '["r1","r2"]', `selection: ${JSON.stringify(stored.analysis.selectedIds)}`);
    const sent = await fake.sent("/v1/responses");
    assert(sent.length === 1 && sent[0].headers.Authorization === "Bearer sk-typed", `requests: ${sent.length}`);
    assert(JSON.parse(sent[0].body).reasoning.effort === "low", "the request is not the analysis's");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await browser.close();
fake.stop();
finish();
