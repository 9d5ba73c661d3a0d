// A whole practice run in Chromium against the real parlune_test_host and
// parlune_fake_ai: a plan with a stored job analysis, the microphone playing
// espeak-ng speech, two answers, one corrected in the review, fresh feedback,
// the run saved and read back with sqlite3; then the history filtered by the
// plan, two runs compared and one deleted after the page asked.
//
//   node e2e/practice-room-host.mjs <parlune_test_host> <parlune_fake_ai> <screenshot folder>
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { analysisReply, plan, profile } from "./support/backend-plan.mjs";
import { chatRoute, playOnDevice, speech, spoken, sse, startFakeAi } from "./support/fake-ai.mjs";
import { startSetUpTestHost } from "./support/test-host.mjs";

const [hostArg, fakeArg, shotsArg] = process.argv.slice(2);
if (!hostArg || !fakeArg || !shotsArg) {
  console.error("usage: node e2e/practice-room-host.mjs <parlune_test_host> <parlune_fake_ai> <screenshot folder>");
  process.exit(2);
}
const shots = path.resolve(shotsArg);
mkdirSync(shots, { recursive: true });

const fake = await startFakeAi(fakeArg);
const { queue, sent, says, heard } = fake;
const chat = chatRoute;

const questions = ["Tell me about your Go work.", "How do you tune PostgreSQL?", "Why Acme?", "What would you learn first?"];
const feedback = (second) => ({
  items: [
    { verdict: "answersQuestion", strength: "Concrete.", improvement: "Name a result.", evidence: "Go services" },
    { verdict: "partial", strength: "Clear.", improvement: `Say more about ${second}.`, evidence: null },
  ],
});

const sql = (database, query) => execFileSync("sqlite3", ["-json", database, query]).toString().trim();

const browser = await launchChromium();
const { check, finish } = checks();

await check("a run on a plan keeps its analysis topics and the corrected answer; the history filters, compares and asks before deleting", async () => {
  const host = await startSetUpTestHost(path.resolve(hostArg), {
    env: fake.env,
  });
  try {
    await host.control("/test/prompt", ["sk-typed", "gsk-typed"]);
    assert((await host.invoke("secret_configure", { provider: "openAi" })).status === 200, "the OpenAI key was not stored");
    assert((await host.invoke("secret_configure", { provider: "groq" })).status === 200, "the Groq key was not stored");
    assert((await host.invoke("profile_save", { profile })).status === 200, "profile_save failed");
    assert((await host.invoke("interview_save", { plan })).status === 200, "interview_save failed");
    await queue("/v1/responses", { contentType: "text/event-stream",
      pieces: [sse("response.output_text.delta", { item_id: "msg_1", delta: JSON.stringify(analysisReply("")) }),
        sse("response.completed", { response: { id: "resp_1", status: "completed" } })] });
    const request = { planId: plan.id, language: "en-US", requestId: "0f8fad5b-d9cb-469f-a165-70867728950e", force: false };
    assert((await host.invoke("job_analysis_start", { request })).status === 200, "the analysis did not run");
    const { analysis } = (await host.invoke("job_analysis_get", { planId: plan.id, language: "en-US" })).json;
    const selection = { planId: plan.id, language: "en-US", analysisId: analysis.id, fingerprint: analysis.fingerprint, selectedIds: ["r1", "r2"] };
    assert((await host.invoke("job_analysis_select", { selection })).status === 200, "the selection was not stored");
    await playOnDevice(host, "mic", "Headset", speech("I built Go services at Acme for three years."));

    const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
    await context.addInitScript(() => {
      localStorage.setItem("mirtoai_locale", "en-US");
      // No system voice: each question is shown to be read, as on a machine without one.
      Object.defineProperty(window, "speechSynthesis", { value: undefined });
    });
    const page = await context.newPage();
    const problems = [];
    page.on("pageerror", (error) => problems.push(error.message));
    await page.goto(`${host.origin}/practice.html?plan=${plan.id}`);

    const topics = page.getByTestId("practice-topics");
    await topics.waitFor();
    assert((await topics.locator("li").allTextContents()).join("|") === "Go services|PostgreSQL tuning", "the plan's topics are not shown");
    await page.getByLabel("Interviewer voice").selectOption("windows");
    await says({ questions });
    // The start button keeps its place while its label changes to the preparation.
    await page.evaluate(() => {
      const start = [...document.querySelectorAll("button")].find((b) => b.textContent.includes("Start practice"));
      const boxes = (window.__startBoxes = []);
      const record = () => {
        const r = start.getBoundingClientRect();
        boxes.push(`${Math.round(r.x)},${Math.round(r.width)}`);
      };
      record();
      new MutationObserver(record).observe(start, { subtree: true, childList: true, characterData: true, attributes: true });
    });
    await page.getByRole("button", { name: "Start practice" }).click();

    const ready = page.getByRole("button", { name: "Start answering" });
    await ready.waitFor();
    const startBoxes = await page.evaluate(() => window.__startBoxes);
    assert(startBoxes.length > 1 && new Set(startBoxes).size === 1, `the start button moved: ${startBoxes.join(" | ")}`);
    const asked = await sent(chat);
    const document = JSON.parse(JSON.parse(asked[0].body).messages.at(-1).content);
    assert(JSON.stringify(document.trainingTargets) === '["Go services","PostgreSQL tuning"]', `targets: ${JSON.stringify(document.trainingTargets)}`);

    // The first answer, finished by hand; no follow-up comes back.
    await heard("I built Go services at Acme.");
    await says({ question: null });
    await ready.click();
    await spoken(page, host, 1);
    await page.getByRole("button", { name: "Finish answer" }).click();
    await page.getByText("Question 2 / 4").waitFor();
    // The second answer ends the run.
    await heard("I tuned queries.");
    await says(feedback("indexes"));
    await page.getByRole("button", { name: "Start answering" }).click();
    await spoken(page, host, 2);
    await page.getByRole("button", { name: "End", exact: true }).click();

    await page.getByRole("heading", { name: "Review your answers" }).waitFor();
    await page.locator("[data-verdict='answersQuestion']").waitFor();
    assert(await page.locator("[data-verdict='partial']").count() === 1, "the second verdict is missing");
    assert(await page.getByText("What worked").count() === 1, "only a backed strength is shown");
    assert(await page.getByText("Estimated delivery").count() === 2, "no delivery list");
    // The spoken answer lasts 3.2 s; "I built Go services at Acme." is 6 words in it.
    const figures = await page.locator(".practice-figures").first().locator("li b").allTextContents();
    assert(figures[0] === "3 s" && Math.abs(Number(figures[1]) - 112) <= 3 && figures[2] === "0", `figures: ${figures.join("|")}`);
    assert(await page.getByRole("button", { name: "Practice history" }).isDisabled(), "history before saving");

    const second = page.getByLabel("Your answer").nth(1);
    await second.fill("I tuned PostgreSQL indexes and queries.");
    assert(await page.locator("[data-verdict]").count() === 0, "an edit kept the feedback");
    await says(feedback("the indexes"));
    await page.getByRole("button", { name: "Refresh feedback" }).click();
    await page.locator("[data-verdict='partial']").waitFor();
    await page.getByRole("button", { name: "Save result" }).click();
    await page.getByRole("button", { name: "Saved" }).waitFor();
    await page.evaluate(() => document.fonts.ready);
    await page.screenshot({ path: path.join(shots, "practice-review-en-US.png"), fullPage: true });

    const row = JSON.parse(sql(host.database,
      "SELECT plan_id AS plan, json_extract(snapshot,'$.setup.analysis.topics') AS topics, json_extract(snapshot,'$.turns[1].answer') AS answer, json_array_length(snapshot,'$.feedback.items') AS items FROM practice_runs"));
    assert(row.length === 1, `rows: ${row.length}`);
    assert(row[0].plan === plan.id, `plan: ${row[0].plan}`);
    assert(row[0].topics === '["Go services","PostgreSQL tuning"]', `topics: ${row[0].topics}`);
    assert(row[0].answer === "I tuned PostgreSQL indexes and queries.", `answer: ${row[0].answer}`);
    assert(row[0].items === 2, `feedback items: ${row[0].items}`);

    // A second run of the same profile without the plan, saved by the core's own command.
    const other = {
      id: "3f2a1b0c-9d8e-4f7a-8b6c-5d4e3f2a1b0c", startedAt: 1_700_000_000_000,
      setup: { language: "en", focus: "general", position: "", company: "", profileId: profile.id, planId: null, analysis: null },
      turns: [{ question: "Why Acme?", answer: "The billing team.", delivery: null }], previous: [], feedback: null,
    };
    assert((await host.invoke("practice_save_run", { run: other }, "practice")).status === 200, "the second run was not saved");

    await page.getByRole("button", { name: "Practice history" }).click();
    const rows = page.locator(".practice-history-list li");
    await rows.first().waitFor();
    assert(await page.getByLabel("This plan only").isChecked(), "the plan filter is not on");
    assert(await rows.count() === 1, `plan rows: ${await rows.count()}`);
    await page.getByLabel("This plan only").uncheck();
    await page.locator(".practice-history-list li:nth-child(2)").waitFor();
    const boxes = page.getByLabel("Choose to compare");
    await boxes.nth(0).check();
    await boxes.nth(1).check();
    await page.getByRole("button", { name: "Compare two sessions" }).click();
    await page.locator(".practice-compare section").nth(1).waitFor();
    assert(await page.locator(".practice-compare").getByText("General practice").count() === 1, "the compared run without a role");
    await page.screenshot({ path: path.join(shots, "practice-history-en-US.png"), fullPage: true });

    await page.locator(`[data-run='${other.id}']`).getByRole("button", { name: "Delete" }).click();
    assert(sql(host.database, "SELECT count(*) AS n FROM practice_runs") === '[{"n":2}]', "deleted before the user confirmed");
    await page.getByRole("button", { name: "Delete result" }).click();
    await page.locator(`[data-run='${other.id}']`).waitFor({ state: "detached" });
    assert(await page.locator(".practice-compare").count() === 0, "the comparison outlived the deleted run");
    assert(sql(host.database, "SELECT count(*) AS n FROM practice_runs") === '[{"n":1}]', "the run is still stored");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await browser.close();
fake.stop();
finish();
