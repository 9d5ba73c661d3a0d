// The plan's job analysis, its schedule's error and the company form's web
// research and hand-off in Chromium, under the program's content-security policy, against scripted
// core answers; screenshots in both languages.
//
//   node e2e/interview-screens.mjs <dist folder> <screenshot folder>
import path from "node:path";
import { ownKeyConfig, startIpcHost, startUpAnswers } from "./ipc-host.mjs";
import { runArguments } from "./support/arguments.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";

const [dist, shots] = runArguments("interview-screens.mjs", ["dist folder", "screenshot folder"]);

const now = Date.now();
const profile = {
  id: "prof-1", name: "Dita Rahma", jobTitle: "Backend engineer", resumeContent: "", resumeDigest: "Five years of Go services.",
  jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go",
  createdAt: now, updatedAt: now,
};
const plan = {
  id: "plan-1", profileId: "prof-1", companyId: "comp-1", introductionScriptId: null, sessionMode: "interview",
  title: "Interview | Backend engineer | Nusantara Data", position: "Backend engineer", vacancy: "We need Go and PostgreSQL.",
  stage: "HR", format: "online", scheduledAt: null, timeZone: "UTC", durationMinutes: 60, location: "", meetingUrl: "", interviewer: "",
  notes: "", questions: "", followUp: "", status: "draft", sourceLanguage: "English", answerLanguage: "English",
  translationLanguage: "Indonesian", translations: false, answerStyle: "natural", answerLength: "balanced", preparation: [],
  createdAt: now, updatedAt: now,
};
const company = {
  id: "comp-1", name: "Nusantara Data", location: "Jakarta", website: "https://nusantara.example", industry: "Cloud",
  about: "", products: "", researchNotes: "", sourceUrls: [], researchedOn: "", createdAt: now, updatedAt: now,
};
const evidence = (quote) => ({ paragraphId: "p1", quote });
const analysis = {
  id: "an-1", fingerprint: "f1", createdAt: now, snapshot: {}, selectedIds: ["r1"],
  output: {
    scopeNote: null,
    requirements: [
      { id: "r1", requirement: "Go services in production", status: "supported", explanation: "The profile names five years of Go services.",
        question: null, vacancyEvidence: evidence("We need Go"), profileEvidence: [evidence("Five years of Go services.")] },
      { id: "r2", requirement: "PostgreSQL tuning", status: "clarify", explanation: "Databases are named, tuning is not.",
        question: "Which PostgreSQL work have you done?", vacancyEvidence: evidence("PostgreSQL"), profileEvidence: [] },
      { id: "r3", requirement: "On-call experience", status: "unverified", explanation: "Nothing in the profile.",
        question: null, vacancyEvidence: evidence("We need Go and PostgreSQL."), profileEvidence: [] },
    ],
  },
};
const report = {
  companyId: "comp-1", report: "🚀 Nusantara Data builds cloud data tools for Indonesian banks [1].", model: "m", researchedOn: "2026-03-04",
  searchCalls: 2, inputTokens: 1200, outputTokens: 800,
  citations: [
    { start: 2, end: 16, title: "About Nusantara Data", url: "https://nusantara.example/about" },
    { start: 62, end: 65, title: "Bank news", url: "https://news.example/nusantara" },
  ],
};
const config = { ...ownKeyConfig, profileId: "prof-1" };
const opened = [];
let installationLocale = "en-US";
const answers = {
  ...startUpAnswers({ config, locale: () => installationLocale }),
  profile_list: () => [profile], interview_list: () => [plan], company_list: () => [company], reminder_list: () => [],
  job_analysis_get: () => ({ profileName: "Dita Rahma", fingerprint: "f1", analysis }),
  company_research: () => report,
  research_open_source: (args) => { opened.push(args.url); return null; },
};
const host = await startIpcHost(dist, answers);
const browser = await launchChromium();
const { check, finish } = checks();

for (const locale of ["en-US", "id-ID"]) {
  const english = locale === "en-US";
  installationLocale = locale;
  const { page, context, problems } = await openSettingsPage(browser, host.origin, {
    locale, viewport: { width: 1200, height: 900 }, ipc: { endpoint: host.origin, token: host.token, label: "settings" },
    // New York skips 02:00–03:00 on 8 March 2026: a time the device cannot hold.
    timezoneId: "America/New_York",
  });

  await check(`${locale}: the plan's schedule error moves no field below it`, async () => {
    await page.getByRole("button", { name: english ? "Schedule" : "Agenda", exact: true }).first().click();
    await page.getByText(plan.title).first().click();
    await page.locator(".agenda-subtabs").getByRole("button", { name: english ? "Schedule" : "Jadwal", exact: true }).click();
    const time = page.getByLabel(english ? "Local date and time" : "Waktu perangkat", { exact: true });
    const tops = () => page.$$eval(".agenda-schedule, .agenda-grid select, .agenda-grid input[type=url]",
      (found) => found.map((e) => Math.round(e.getBoundingClientRect().top)));
    await time.waitFor();
    const before = await tops();
    await time.fill("2026-03-08T02:30");
    const error = page.locator(".agenda-grid [role=alert]");
    await error.waitFor();
    assert((await error.textContent())?.startsWith(english ? "This time" : "Waktu ini"), `the error reads ${await error.textContent()}`);
    const after = await tops();
    await page.screenshot({ path: path.join(shots, `plan-schedule-error-${locale}.png`), fullPage: true });
    assert(before.length >= 3 && JSON.stringify(before) === JSON.stringify(after), `the fields moved from ${before} to ${after}`);
  });

  await check(`${locale}: the plan's job analysis`, async () => {
    await page.getByRole("button", { name: english ? "Schedule" : "Agenda", exact: true }).first().click();
    await page.getByText(plan.title).first().click();
    await page.getByRole("button", { name: english ? "Preparation" : "Persiapan", exact: true }).click();
    await page.waitForSelector(".job-analysis-result");
    await page.screenshot({ path: path.join(shots, `job-analysis-${locale}.png`), fullPage: true });
    const counts = await page.textContent(".job-analysis-counts");
    assert(counts?.includes(english ? "1 Evidence found" : "1 Ada bukti"), `counts read ${counts}`);
  });

  await check(`${locale}: the company's web research`, async () => {
    await page.getByRole("button", { name: english ? "Company" : "Perusahaan", exact: true }).first().click();
    await page.getByText("Nusantara Data").first().click();
    await page.getByRole("button", { name: english ? "Web research" : "Riset web", exact: true }).click();
    await page.waitForSelector(".company-research-report");
    assert((await page.$$(".company-research [href]")).length === 0, "the report holds an href");
    await page.locator(".company-research-report button").first().click();
    await page.locator("details.company-handoff summary").click();
    await page.screenshot({ path: path.join(shots, `company-research-${locale}.png`), fullPage: true });
    assert(opened.at(-1) === "https://nusantara.example/about", `opened ${opened.at(-1)}`);
  });
  if (problems.length) console.log(`page errors: ${problems.join("; ")}`);
  await context.close();
}

await browser.close();
await host.close?.();
finish();
