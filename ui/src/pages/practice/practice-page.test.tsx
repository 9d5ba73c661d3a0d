import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

const config = {
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [],
};

async function openRoom(locale: "en-US" | "id-ID", answers: Record<string, () => unknown> = {}) {
  const bridge = scriptedBridge("practice");
  const base: Record<string, () => unknown> = {
    installation_locale: () => locale, installation_marker: () => "1", assistant_get: () => config, profile_list: () => [], practice_bank: () => [],
    get_window_mode: () => ({ stealth: false, clickThrough: false }), teleprompter_list: () => [],
    practice_questions: () => ({ questions: ["Q1?", "Q2?", "Q3?", "Q4?"], standardQuestions: false }), practice_finish: () => null,
  };
  for (const [command, answer] of Object.entries({ ...base, ...answers })) bridge.answer(command, answer);
  await freshPage(bridge, { mirtoai_locale: locale });
  document.body.innerHTML = '<div id="root"></div>';
  await act(async () => {
    await import("./practice");
  });
  return bridge;
}

it("\"End\" during a recording that heard nothing, with no answers yet, asks again and stays ready", async () => {
  const recording = deferred<unknown>();
  const bridge = await openRoom("en-US", { practice_record: () => recording.promise });
  fireEvent.click(await screen.findByRole("button", { name: "Start practice" }));
  fireEvent.click(await screen.findByRole("button", { name: "Start answering" }));
  const meter = (bridge.calls.find((c) => c.command === "practice_record")?.args.meter as { id: number }).id;
  await act(async () => bridge.callback(meter, { index: 0, message: 0.2 }));
  fireEvent.click(await screen.findByRole("button", { name: "End" }));
  await act(async () => recording.resolve(null));
  expect(await screen.findByText("I didn’t catch your answer. Could you say it again?")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Start answering" })).toBeTruthy();
  expect(screen.queryByRole("heading", { name: "Set up your practice" })).toBeNull();
});

it("a failed boot offers its retry in the page's language", async () => {
  await openRoom("id-ID", { assistant_get: () => Promise.reject({ code: "Database", messageId: "error.database", details: "database is locked" }) });
  expect(await screen.findByRole("button", { name: "Coba lagi" })).toBeTruthy();
});

it("in a plain browser shows the form and the room with every control disabled, and calls nothing", async () => {
  await freshPage(null, { mirtoai_locale: "en-US" });
  document.body.innerHTML = '<div id="root"></div>';
  await act(async () => {
    await import("./practice");
  });
  expect(await screen.findByRole("heading", { name: "Set up your practice" })).toBeTruthy();
  expect(screen.getByText("Tell me about yourself and the experience you would bring to this role.")).toBeTruthy();
  expect(screen.getByText("Interface preview. Camera, microphone and AI are not active.")).toBeTruthy();
  const controls = [...document.querySelectorAll<HTMLButtonElement | HTMLInputElement | HTMLSelectElement>("button, input, select")];
  expect(controls.length).toBeGreaterThan(8);
  expect(controls.filter((c) => !c.matches(":disabled")).map((c) => c.outerHTML)).toEqual([]);
});

it("a failed transcription says why and takes a typed answer; the data wipe leaves no run to save", async () => {
  const bridge = scriptedBridge("practice");
  const answers: Record<string, unknown> = {
    installation_locale: "en-US", installation_marker: "1", assistant_get: config, profile_list: [], practice_bank: [], get_session_metrics: null,
    get_window_mode: { stealth: false, clickThrough: false }, teleprompter_list: [],
    practice_questions: { questions: ["Q1?", "Q2?", "Q3?", "Q4?"], standardQuestions: false }, practice_follow_up: null,
    practice_feedback: { items: [{ verdict: "partial", strength: "", improvement: "Add a result.", evidence: null }] },
  };
  for (const [command, answer] of Object.entries(answers)) bridge.answer(command, () => answer);
  bridge.answer("practice_record", () => Promise.reject({ code: "NoApiKey", messageId: "error.no_api_key", details: "Groq" }));
  await freshPage(bridge, { mirtoai_locale: "en-US" });
  document.body.innerHTML = '<div id="root"></div>';
  await act(async () => {
    await import("./practice");
  });

  fireEvent.click(await screen.findByRole("button", { name: "Start practice" }));
  // No voice here: the question is shown to be read.
  fireEvent.click(await screen.findByRole("button", { name: "Start answering" }));
  expect((await screen.findByRole("alert")).textContent).toBe("Connect your AI service API key in AI connection first.");
  expect(screen.getByText("Record your answer again, or type it.")).toBeTruthy();
  expect(screen.getByRole("button", { name: "Start answering" })).toBeTruthy();

  fireEvent.change(screen.getByLabelText("Type your answer"), { target: { value: "I built the billing service." } });
  fireEvent.click(screen.getByRole("button", { name: "Use this answer" }));
  await screen.findByText("Question 2 / 4");
  const followUp = bridge.calls.find((call) => call.command === "practice_follow_up");
  expect(followUp?.args.turns).toEqual([{ question: "Q1?", answer: "I built the billing service.", delivery: null }]);

  fireEvent.click(await screen.findByRole("button", { name: "End" }));
  await screen.findByRole("heading", { name: "Review your answers" });
  await waitFor(() => expect(document.querySelector("[data-verdict='partial']")).not.toBeNull());

  act(() => bridge.emit("copilot-event", { type: "uiAction", payload: { action: "dataWiped" } }));
  await screen.findByRole("heading", { name: "Set up your practice" });
  expect(screen.queryByRole("button", { name: "Save result" })).toBeNull();
  expect(bridge.calls.some((call) => call.command === "practice_save_run")).toBe(false);
});
