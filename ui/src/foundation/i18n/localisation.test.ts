import { beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";

let translate: typeof import("./translate");
let errors: typeof import("./error-text");
let table: typeof import("./message-table");

beforeEach(async () => {
  await freshPage(null);
  translate = await import("./translate");
  errors = await import("./error-text");
  table = await import("./message-table");
});

describe("message table", () => {
  it("holds the same ids in both locales, each once", () => {
    const ids = table.messageRows.map(([id]) => id);
    expect(new Set(ids).size).toBe(ids.length);
    expect([...translate.messages["en-US"].keys()]).toEqual([...translate.messages["id-ID"].keys()]);
    for (const [id, en, idText] of table.messageRows) expect(en && idText, id).toBeTruthy();
  });
});

describe("t", () => {
  it.each<{ id: string; values?: Record<string, number>; tag: string; text: string }>([
    { id: "profile.tokensCount", values: { count: 120, max: 6000 }, tag: "en-US", text: "120 / 6000 tokens" },
    { id: "onboarding.stepTitle", values: { step: 2 }, tag: "en-US", text: "Setup Wizard — Step 2 of 5" },
    { id: "status.generating", values: undefined, tag: "id-ID", text: "Menghasilkan Jawaban" },
    { id: "status.generating", values: undefined, tag: "fr-FR", text: "Generating" },
    { id: "no.such.id", values: undefined, tag: "id-ID", text: "no.such.id" },
  ])("$id in $tag", ({ id, values, tag, text }) => {
    expect(translate.t(id, values, tag)).toBe(text);
  });
});

describe("tError", () => {
  it.each([
    { id: "no_api_key", fallback: undefined, text: "Connect your AI service API key in AI connection first." },
    { id: "error.no_api_key", fallback: "ignored", text: "Connect your AI service API key in AI connection first." },
    { id: "error.unknown_thing", fallback: "the details", text: "the details" },
    { id: "unknown_thing", fallback: "", text: "unknown_thing" },
  ])("$id", ({ id, fallback, text }) => {
    expect(translate.tError(id, fallback, "en-US")).toBe(text);
  });
});

describe("error text", () => {
  it.each([
    { failure: new Error("boom"), text: "boom" },
    { failure: { code: "NoApiKey", messageId: "error.no_api_key", details: "Groq" }, text: "Connect your AI service API key in AI connection first." },
    { failure: { code: "Validation", messageId: "error.validation", details: "Isi judul rencana." }, text: "Isi judul rencana." },
    { failure: { code: "Other", messageId: "error.not_in_any_table" }, text: "error.not_in_any_table" },
    { failure: { code: "Denied", messageId: "error.internal" }, text: "Something went wrong. Try again." },
    { failure: { code: "Validation", messageId: "error.internal", details: "Preset tidak valid." }, text: "Preset tidak valid." },
    { failure: { code: "CaptureFailed", messageId: "error.CaptureFailed", details: "grab failed" }, text: "Screen capture failed. Try capturing the screen again." },
    // A failed exchange never shows the transport's words.
    { failure: { code: "Network", messageId: "error.network", details: "could not connect: Couldn't resolve host name" }, text: "Network connection error. Check your internet connection." },
    { failure: { code: "Network", messageId: "error.Network" }, text: "Network connection error. Check your internet connection." },
    { failure: { code: "Network", messageId: "error.account.Network", details: "raw" }, text: "Cannot reach the account service. Check your connection and try again." },
    { failure: { code: "Browser", messageId: "error.internal", details: "https://console.groq.com/keys" }, text: "The browser could not be opened. Check your default browser and try again. https://console.groq.com/keys" },
    { failure: { message: "plain object" }, text: "plain object" },
    { failure: "command foo not found", text: "command foo not found" },
    { failure: 42, text: "Operasi gagal. Coba lagi." },
    { failure: null, text: "Operasi gagal. Coba lagi." },
  ])("$failure", ({ failure, text }) => {
    expect(errors.errorText(failure, "en-US")).toBe(text);
  });

  // Every id the core produces, in the form it arrives when it has no details.
  const coreIdsWithoutDetails = [
    "error.internal", "error.session_active", "error.no_active_session", "error.no_api_key",
    "error.cancelled", "error.permission_denied", "error.RateLimited", "error.Unauthorized", "error.OsUnsupported",
    "error.practice.roomOpen", "error.window", "error.invalid_opacity", "error.audio_device", "error.preferences_invalid",
    "error.retention_invalid", "error.empty_key", "error.invalid_header", "error.unauthorized", "error.rate_limited",
    "error.timeout", "error.model_unavailable", "error.account.Storage", "error.database", "error.profile_not_found",
    "error.session_not_found", "error.profile_name_empty", "error.profile_job_title_empty", "error.profile_languages_required",
    "error.export_failed", "error.invalid_file_path", "error.file_dialog_cancelled", "error.file_read_failed",
    "error.unsupported_file_type", "error.invalid_utf8_text", "error.resume_too_large", "error.docx_missing_document_xml",
    "error.voiceFollow.unavailable", "error.voiceFollow.busy", "error.voiceFollow.microphone", "error.voiceFollow.model",
    "error.practice.unavailable", "error.practice.invalid", "error.practice.busy", "error.practice.microphone",
    "error.practice.feedback", "error.practice.runMissing", "error.account.ShareTooLarge", "error.account.SupportLimit",
    "error.account.Rejected", "error.account.GoogleTimeout",
  ];
  it.each(["en-US", "id-ID"])("never shows a raw core id in %s", (tag) => {
    for (const messageId of coreIdsWithoutDetails) {
      expect(errors.errorText({ code: "Any", messageId }, tag), messageId).not.toBe(messageId);
    }
  });
});

describe("scrubber", () => {
  it.each([
    ["OpenAI rejected gpt-4o-mini at https://api.openai.com/v1/chat (quota)", "layanan AI rejected model AI at layanan online (quota)"],
    ["Whisper failed; see http://x.test/a?b=1 now", "transkripsi lokal failed; see layanan online now"],
    ["myopenai and gpt4 and notgpt-4 stay", "myopenai and gpt4 and notgpt-4 stay"],
    ["GPT-4.1_turbo-x and OPENAI", "model AI and layanan AI"],
  ])("%s", (input, output) => {
    expect(errors.scrubbedErrorText(input, "en-US")).toBe(output);
  });

  it("keeps the address a browser could not be opened on, for the user to copy", () => {
    expect(errors.scrubbedErrorText({ code: "Browser", messageId: "error.internal", details: "https://platform.openai.com/api-keys" }, "id-ID"))
      .toBe("Browser tidak dapat dibuka. Periksa browser default lalu coba lagi. https://platform.openai.com/api-keys");
  });
});
