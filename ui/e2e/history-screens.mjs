// The History tab and the plan's reminder block in Chromium, under the
// program's content-security policy, against scripted core answers: paging
// with "Load more", the AI update and the profile review of a session, the
// reminder of a scheduled plan; screenshots in both languages.
//
//   node e2e/history-screens.mjs <dist folder> <screenshot folder>
import path from "node:path";
import { startIpcHost, startUpAnswers } from "./ipc-host.mjs";
import { runArguments } from "./support/arguments.mjs";
import { until } from "./support/bounded.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";

const [dist, shots] = runArguments("history-screens.mjs", ["dist folder", "screenshot folder"]);

const now = Date.now();
const profile = {
  id: "prof-1", name: "Dita Rahma", jobTitle: "Backend engineer", resumeContent: "", resumeDigest: "", jobDescription: "", notes: "",
  customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: now, updatedAt: now,
};
const plan = {
  id: "plan-1", profileId: "prof-1", companyId: null, introductionScriptId: null, sessionMode: "interview",
  title: "Interview | Backend engineer", position: "Backend engineer", vacancy: "", stage: "HR", format: "online",
  scheduledAt: now + 86_400_000, timeZone: "UTC", durationMinutes: 60, location: "", meetingUrl: "", interviewer: "", notes: "",
  questions: "", followUp: "", status: "scheduled", sourceLanguage: "English", answerLanguage: "English",
  translationLanguage: "Indonesian", translations: false, answerStyle: "natural", answerLength: "balanced", preparation: [],
  createdAt: now, updatedAt: now,
};
const entry = (i) => ({
  session: { id: `s-${i}`, profileId: "prof-1", title: `Session ${i}`, saveTranscript: true, interrupted: false,
    startedAt: now - i * 3_600_000, endedAt: now - i * 3_600_000 + 1_800_000 },
  profileName: "Dita Rahma", companyName: "", mode: "interview", bookmarkCount: 0,
});
const message = (id, role, content, turnSeq) => ({
  id, sessionId: "s-0", turnSeq, role, content, provider: null, model: null, sttMs: null, ttftMs: null, totalMs: null, createdAt: now,
});
const review = {
  id: "rev-1", sessionId: "s-0", profileId: "prof-1", field: "notes", before: "", after: "Ran Kafka clusters for three years.",
  evidence: "ran Kafka clusters", messageId: 2, profileRevision: now,
};
let installationLocale = "en-US";
const answers = {
  ...startUpAnswers({ locale: () => installationLocale }),
  profile_list: () => [profile], interview_list: () => [plan],
  history_search: ({ query }) => Array.from({ length: query.offset === 0 ? 100 : 30 }, (_, i) => entry(query.offset + i)),
  session_messages: () => [
    message(1, "interviewer", "Tell me about Kafka.", 1), message(2, "candidate", "I ran Kafka clusters for three years.", 1),
    message(3, "assistant", "<script>Mention the clusters you ran [T1].</script><points>Scale; on-call</points>", 1),
  ],
  session_details: () => ({ sessionId: "s-0", bookmarkedMessageIds: [], corrections: [], items: [], answerSources: [] }),
  profile_review_list: () => [review],
  history_regenerate: () => null,
  reminder_list: () => [],
};
const host = await startIpcHost(dist, answers);
/** The newest call of that command, once the host has it (at most 5 s). */
const called = (command) =>
  until(() => host.calls.filter((c) => c.command === command).at(-1)?.args, 5000, `a call of ${command}`, 20);
const browser = await launchChromium();
const { check, finish } = checks();

for (const locale of ["en-US", "id-ID"]) {
  const english = locale === "en-US";
  installationLocale = locale;
  host.calls.length = 0;
  const { page, context, problems } = await openSettingsPage(browser, host.origin, {
    locale, viewport: { width: 1280, height: 900 }, ipc: { endpoint: host.origin, token: host.token, label: "settings" },
  });

  await check(`${locale}: a page of 100 sessions offers more, the next page follows it`, async () => {
    await page.locator("[data-tab='history']").click();
    await page.waitForSelector(".history-entry");
    assert((await page.locator(".history-entry").count()) === 100, "the first page");
    await page.getByRole("button", { name: english ? "Load more" : "Muat lagi", exact: true }).click();
    await page.waitForFunction(() => document.querySelectorAll(".history-entry").length === 130);
    const last = host.calls.filter((c) => c.command === "history_search").at(-1).args.query;
    assert(last.offset === 100 && last.profileId === null && "mode" in last, `searched ${JSON.stringify(last)}`);
  });

  await check(`${locale}: the session's review, stored answer and AI update`, async () => {
    await page.locator("details.profile-review summary").click();
    await page.waitForSelector(".review-proposal");
    await page.screenshot({ path: path.join(shots, `history-${locale}.png`), fullPage: false });
    assert((await page.locator(".stored-answer .answer-ref").count()) === 1, "the stored answer's [T1] link");
    assert((await page.locator(".stored-answer b, .stored-answer script").count()) === 0, "markup in a stored answer");
    await page.getByRole("button", { name: english ? "Update response" : "Perbarui jawaban", exact: true }).click();
    const asked = await called("history_regenerate");
    assert(asked.sessionId === "s-0" && asked.purpose === "interview", `updated ${JSON.stringify(asked)}`);
  });

  await check(`${locale}: a scheduled plan's reminder block`, async () => {
    await page.getByRole("button", { name: english ? "Schedule" : "Agenda", exact: true }).first().click();
    await page.getByText(plan.title).first().click();
    await page.getByRole("button", { name: english ? "Schedule" : "Jadwal", exact: true }).last().click();
    await page.waitForSelector(".plan-reminders");
    await page.screenshot({ path: path.join(shots, `plan-reminders-${locale}.png`), fullPage: false });
    const minutes = await page.getByLabel(english ? "Session reminder time" : "Waktu pengingat wawancara").inputValue();
    assert(minutes === "15", `the lead time reads ${minutes}`);
  });
  assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
  await context.close();
}

await browser.close();
await host.close?.();
finish();
