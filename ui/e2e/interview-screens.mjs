// The plan's job analysis and the company form's web research and hand-off in
// Chromium, under the program's content-security policy, against scripted
// core answers; screenshots in both languages.
//
//   node e2e/interview-screens.mjs <dist folder> <screenshot folder>
import { mkdirSync } from "node:fs";
import path from "node:path";
import { startIpcHost } from "./ipc-host.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { openSettingsPage } from "./support/settings-page.mjs";

const [distArg, shotsArg] = process.argv.slice(2);
if (!distArg || !shotsArg) {
  console.error("usage: node e2e/interview-screens.mjs <dist folder> <screenshot folder>");
  process.exit(2);
}
const shots = path.resolve(shotsArg);
mkdirSync(shots, { recursive: true });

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
const config = {
  profileId: "prof-1", sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [],
};
const opened = [];
let installationLocale = "en-US";
const answers = {
  installation_locale: () => installationLocale, installation_marker: () => "133000000000000000",
  assistant_get: () => config, assistant_save: (args) => args.config,
  account_status: () => ({ configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 }),
  preferences_get: () => ({
    onboardingCompleted: true, onboardingStep: 4, consentAccepted: false, saveTranscripts: true, retentionDays: 30, micEnabled: false,
    transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null,
  }),
  secret_status: () => [{ provider: "openAi", hasKey: true }, { provider: "groq", hasKey: false }],
  get_window_mode: () => ({ stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 }),
  get_session_metrics: () => ({ generationEnabled: false }),
  hotkeys_get: () => ({ bindings: [], conflicts: [] }),
  profile_list: () => [profile], interview_list: () => [plan], company_list: () => [company], session_list: () => [],
  teleprompter_list: () => [], resolve_close_request: () => null, set_unsaved_changes: () => null,
  updates_status: () => ({ currentVersion: "0.2.51", availableVersion: null, notes: "", phase: "idle", progress: 0, message: null }),
  job_analysis_get: () => ({ profileName: "Dita Rahma", fingerprint: "f1", analysis }),
  company_research: () => report,
  research_open_source: (args) => { opened.push(args.url); return null; },
};
const host = await startIpcHost(path.resolve(distArg), answers);
const browser = await launchChromium();
const { check, finish } = checks();

for (const locale of ["en-US", "id-ID"]) {
  const english = locale === "en-US";
  installationLocale = locale;
  const { page, context, problems } = await openSettingsPage(browser, host.origin, {
    locale, viewport: { width: 1200, height: 900 }, ipc: { endpoint: host.origin, token: host.token, label: "settings" },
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
