// The teleprompter script library and the preparation hand-backs in Chromium
// against the real parlune_test_host: a plan's introduction written in the
// library and attached on return, a script used in the overlay, an unsaved
// script stopping a quit, and the return banner after a preflight.
//
//   node e2e/script-library.mjs <parlune_test_host> <screenshot folder>
import path from "node:path";
import { runArguments } from "./support/arguments.mjs";
import { fetchWithin } from "./support/bounded.mjs";
import { assert, checks, launchChromium } from "./support/browser.mjs";
import { startProviderPeer, startSetUpTestHost } from "./support/test-host.mjs";

const [hostBinary, shots] = runArguments("script-library.mjs", ["parlune_test_host", "screenshot folder"]);

const peer = await startProviderPeer("sk-test");
const env = { PARLUNE_TEST_OPENAI_ORIGIN: peer.origin, PARLUNE_TEST_GROQ_ORIGIN: peer.origin };
const browser = await launchChromium();
const { check, finish } = checks();

const profile = {
  id: "5b8e2a4c-1f3d-4e6a-9b7c-2d4f6a8b0c1e", name: "Dita Rahma", jobTitle: "Backend Engineer", resumeContent: "",
  resumeDigest: "Five years of Go services.", jobDescription: "", notes: "", customInstructions: "", notesLanguage: "English",
  answerLanguage: "English", codingLanguage: "Go", createdAt: 1, updatedAt: 1,
};
const plan = {
  id: "9c1d3e5f-7a9b-4c2d-8e4f-6a8b0c2d4e6f", profileId: profile.id, companyId: null, introductionScriptId: null, sessionMode: "interview",
  title: "Interview | Backend Engineer | Acme", position: "Backend Engineer", vacancy: "Go and PostgreSQL.", stage: "HR", format: "online",
  scheduledAt: null, timeZone: "UTC", durationMinutes: 60, location: "", meetingUrl: "", interviewer: "", notes: "", questions: "",
  followUp: "", status: "draft", sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian",
  translations: false, answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 0, updatedAt: 0,
};

async function hostWith(records) {
  const host = await startSetUpTestHost(hostBinary, { env });
  for (const [command, args] of records) assert((await host.invoke(command, args)).status === 200, `${command} refused`);
  return host;
}

async function openSettings(host, locale = "en-US") {
  const context = await browser.newContext({ viewport: { width: 1200, height: 860 } });
  await context.addInitScript((tag) => {
    localStorage.setItem("mirtoai_locale", tag);
    localStorage.setItem("parlune_stealth_prompt", "seen");
  }, locale);
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  await page.goto(`${host.origin}/settings.html`);
  await page.locator(".settings-shell").waitFor();
  return { page, context, problems };
}

const openScripts = async (page) => {
  await page.locator("[data-tab='profile']").click();
  await page.getByRole("button", { name: "Teleprompter scripts" }).click();
  await page.locator(".script-library").waitFor();
};

await check("a plan's introduction written through Write and Save & return is stored with the plan", async () => {
  const host = await hostWith([["profile_save", { profile }], ["interview_save", { plan }]]);
  try {
    const { page, context, problems } = await openSettings(host);
    await page.locator("[data-tab='interviews']").click();
    await page.getByRole("button", { name: /Acme/ }).first().click();
    await page.getByRole("button", { name: "Preparation", exact: true }).click();
    await page.getByText("Script, notes, and checklist").click();
    await page.getByRole("button", { name: "Write", exact: true }).click();
    await page.getByRole("note").filter({ hasText: "Introduction for" }).waitFor();
    assert((await page.getByLabel("Script title").inputValue()) === "Introduction | Backend Engineer", "the title was not taken from the plan");
    await page.getByPlaceholder(/Write or paste/).fill("Hello, I am Dita. I build Go services.");
    await page.screenshot({ path: path.join(shots, "scripts-introduction-en-US.png") });
    await page.getByRole("button", { name: "Save & return" }).click();
    await page.locator("[data-guide-page='interviews']").waitFor();
    const script = (await host.invoke("teleprompter_list", { profileId: profile.id })).json[0];
    assert(script?.title === "Introduction | Backend Engineer", `stored scripts: ${JSON.stringify(script)}`);
    await page.waitForFunction((id) => document.querySelector(".agenda-introduction select")?.value === id, script.id);
    await page.getByRole("button", { name: "Save", exact: true }).click();
    await page.getByText("Plan saved.").waitFor();
    const stored = (await host.invoke("interview_list")).json.find((p) => p.id === plan.id);
    assert(stored.introductionScriptId === script.id, `plan's introduction: ${stored.introductionScriptId}`);
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("Use in overlay selects the script and puts the overlay in teleprompter mode", async () => {
  const script = {
    id: "1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d", profileId: profile.id, title: "Intro", position: "", company: "", vacancy: "",
    content: "Hello.", selected: false, createdAt: 0, updatedAt: 0,
  };
  const host = await hostWith([["profile_save", { profile }], ["teleprompter_save", { script }]]);
  try {
    const config = (await host.invoke("assistant_get")).json;
    await host.invoke("assistant_save", { config: { ...config, profileId: profile.id, mode: "interview" } });
    const { page, context } = await openSettings(host);
    await openScripts(page);
    await page.getByRole("button", { name: /^Intro/ }).click();
    await page.getByRole("button", { name: "Use in overlay" }).click();
    await page.getByText("Script is active in the overlay.").waitFor();
    assert((await host.invoke("assistant_get")).json.mode === "teleprompter", "the overlay's mode is not teleprompter");
    const listed = (await host.invoke("teleprompter_list", { profileId: profile.id })).json;
    assert(listed[0].selected === true, "the script is not selected");
    await page.getByRole("button", { name: "Selected in overlay", exact: true }).waitFor();
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("an unsaved script makes a quit ask; Back keeps the program and the draft", async () => {
  const host = await hostWith([["profile_save", { profile }]]);
  try {
    const config = (await host.invoke("assistant_get")).json;
    await host.invoke("assistant_save", { config: { ...config, profileId: profile.id } });
    const { page, context } = await openSettings(host);
    await openScripts(page);
    await page.getByRole("button", { name: "Create script" }).click();
    await page.getByLabel("Script title").fill("Unsaved intro");
    await page.locator(".save-indicator", { hasText: "Unsaved draft" }).waitFor();
    await page.locator("[data-tab='dashboard']").click();
    await page.locator(".save-indicator", { hasText: "Unsaved draft" }).waitFor();
    assert((await host.control("/test/close", { label: "settings" })).status === 204, "close refused");
    const dialog = page.getByRole("dialog", { name: "You have unsaved changes" });
    await dialog.waitFor();
    await page.getByRole("button", { name: "Go back", exact: true }).click();
    await dialog.waitFor({ state: "detached" });
    assert((await host.invoke("get_window_mode")).status === 200, "the host stopped after Back");
    await openScripts(page);
    assert((await page.getByLabel("Script title").inputValue()) === "Unsaved intro", "the draft was lost");
    await context.close();
  } finally {
    await host.stop();
  }
});

await check("a preflight that finds no experience brings the user to the profile's facts with the return banner", async () => {
  const bare = { ...profile, resumeDigest: "", resumeContent: "" };
  const host = await hostWith([["profile_save", { profile: bare }]]);
  try {
    await host.control("/test/prompt", ["sk-test"]);
    await host.invoke("secret_configure", { provider: "openAi" });
    const wav = Buffer.alloc(44 + 9600);
    wav.write("RIFF", 0); wav.writeUInt32LE(36 + 9600, 4); wav.write("WAVE", 8); wav.write("fmt ", 12);
    wav.writeUInt32LE(16, 16); wav.writeUInt16LE(1, 20); wav.writeUInt16LE(1, 22); wav.writeUInt32LE(48000, 24);
    wav.writeUInt32LE(96000, 28); wav.writeUInt16LE(2, 32); wav.writeUInt16LE(16, 34); wav.write("data", 36); wav.writeUInt32LE(9600, 40);
    const added = await fetchWithin(`${host.origin}/test/audio/loopback?name=Speakers`, { method: "POST", headers: { authorization: `Bearer ${host.token}` }, body: wav });
    assert(added.status === 204, `loopback device not added: ${added.status}`);
    const config = (await host.invoke("assistant_get")).json;
    await host.invoke("assistant_save", { config: { ...config, profileId: profile.id, mode: "interview", interviewPlanId: null } });
    const { page, context, problems } = await openSettings(host);
    await page.getByRole("button", { name: "Start", exact: true }).click();
    await page.getByText("Ready to start").waitFor();
    await page.getByRole("button", { name: "Start session" }).click();
    const dialog = page.getByRole("dialog", { name: "Complete your session preparation?" });
    await dialog.waitFor();
    await dialog.getByText("No CV or experience added").waitFor();
    await page.getByRole("button", { name: "Complete setup" }).click();
    await page.getByText("Complete your information before starting.").waitFor();
    await page.waitForFunction(() => document.activeElement?.getAttribute("data-preparation-field") === "resumeDigest");
    await page.screenshot({ path: path.join(shots, "scripts-return-banner-en-US.png") });
    await page.getByRole("button", { name: "Back to preparation" }).click();
    await page.locator("[data-guide-page='workspace']").waitFor();
    assert(!(await page.getByText("Complete your information before starting.").isVisible()), "the banner stayed");
    assert(problems.length === 0, `page errors: ${problems.join("; ")}`);
    await context.close();
  } finally {
    await host.stop();
  }
});

await browser.close();
await peer.close();
finish();
