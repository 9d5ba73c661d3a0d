import fs from "node:fs";
import path from "node:path";
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { Locale } from "../foundation/client/records";
import { freshPage } from "../test/fresh-page";
import { scriptedBridge, settle } from "../test/scripted-bridge";

afterEach(cleanup);

// Texts whose later English wins on purpose.
const overridden = new Set(["Belum diisi", "Lengkapi pengetahuan"]);

it("gives no other text two different English forms across the maps", async () => {
  const { sharedTexts } = await import("../foundation/dictionary/shared-texts");
  const { pageTextMaps } = await import("./dictionary");
  const english = new Map<string, Set<string>>();
  for (const map of [sharedTexts, ...pageTextMaps]) {
    for (const [id, en] of Object.entries(map)) english.set(id, (english.get(id) ?? new Set()).add(en));
  }
  const conflicts = [...english].filter(([id, forms]) => forms.size > 1 && !overridden.has(id));
  expect(conflicts).toEqual([]);
});

// Indonesian words whose message-table English differs from the dictionary's:
// the dictionary serves one meaning, the message id the other, so a view that
// means the second must show it by its id.
const secondMeanings = [
  ["Kembali", "closeGuard.stay"], ["Selesai", "common.finish"], ["Tutup", "common.dismiss"], ["Ulangi", "status.regenerate"],
  ["Profil", "tab.profile"],
  ["Tampilan", "tab.appearance"], ["Bahasa jawaban", "profile.answerLang"], ["Sumber audio", "onboarding.audioTitle"],
  ["Overlay", "onboarding.overlayTitle"],
];

it("names every Indonesian word that means two things in English", async () => {
  const { sharedTexts } = await import("../foundation/dictionary/shared-texts");
  const { pageTextMaps } = await import("./dictionary");
  const { messageRows } = await import("../foundation/i18n/message-table");
  const english = new Map<string, Set<string>>();
  for (const map of [sharedTexts, ...pageTextMaps]) {
    for (const [id, en] of Object.entries(map)) english.set(id, (english.get(id) ?? new Set()).add(en));
  }
  const shared = messageRows.filter(([, en, idText]) => english.has(idText) && !english.get(idText)!.has(en));
  expect(shared.map(([id, , idText]) => [idText, id])).toEqual(secondMeanings);
});

const config = {
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [],
};
const preferences = {
  onboardingCompleted: true, onboardingStep: 4, consentAccepted: false, saveTranscripts: true, retentionDays: 30, micEnabled: false,
  transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null,
};
const day = 86_400_000;
const answers: Record<string, unknown> = {
  installation_locale: "en-US", installation_marker: "1", assistant_get: config, preferences_get: preferences,
  secret_status: [{ provider: "openAi", hasKey: true }, { provider: "groq", hasKey: false }],
  get_window_mode: { stealth: false, clickThrough: false }, main_window_privacy: false, list_audio_devices: [], local_models_status: [],
  resolve_close_request: null, set_unsaved_changes: null,
  hotkeys_get: {
    bindings: [{ action: "forceAnswer", combo: "Ctrl+Alt+Space", defaultCombo: "Ctrl+Alt+Space" }],
    conflicts: [{ action: "screenSolve", requestedCombo: "Ctrl+Alt+S", errorMessage: "held", suggestedAlternative: "Ctrl+Alt+Shift+S" }],
  },
  session_list: [
    { id: "s1", profileId: null, title: "A", startedAt: Date.now() - day, endedAt: Date.now() - day + 1_800_000, interrupted: false },
  ],
};

/** Every text a user sees or hears: text nodes, names, tooltips and placeholders. Notices
 * stand in the page's one stack outside the frame, so the walk reads the whole body. */
function shownTexts(root: ParentNode): string[] {
  const texts: string[] = [];
  const walker = document.createTreeWalker(root as Node, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const text = node.textContent?.trim();
    if (text) texts.push(text);
  }
  for (const element of root.querySelectorAll("[aria-label], [title], [placeholder]")) {
    for (const attribute of ["aria-label", "title", "placeholder"]) {
      const value = element.getAttribute(attribute)?.trim();
      if (value) texts.push(value);
    }
  }
  return texts;
}

async function walk(locale: Locale) {
  const bridge = scriptedBridge("settings");
  // A desktop that protects from capture shows every stealth text, the first-run offer included.
  bridge.platform = { words: "linux", captureProtection: true };
  for (const [command, answer] of Object.entries({ ...answers, installation_locale: locale })) bridge.answer(command, () => answer);
  // The boot in Indonesian saves the languages it aligns to the locale.
  bridge.answer("assistant_save", ({ config: saved }) => saved);
  await freshPage(bridge, { mirtoai_locale: locale });
  const { installPageTexts } = await import("./dictionary");
  installPageTexts();
  const { translatorMisses } = await import("../foundation/dictionary/translator");
  const { dictionary } = await import("../foundation/dictionary/dictionary");
  const { settingsScreens } = await import("./settings/screens");
  const { SettingsFrame } = await import("./settings/frame/SettingsFrame");
  const { Wizard } = await import("./settings/wizard/Wizard");
  const { setActiveSettingsTab } = await import("../foundation/stores/ui-preferences");
  const shown: string[] = [];
  const view = render(<SettingsFrame />);
  for (const tab of Object.keys(settingsScreens)) {
    await act(async () => {
      setActiveSettingsTab(tab);
      await settle();
      await settle();
    });
    shown.push(...shownTexts(document.body));
  }
  // Every step of every tour, in the coach on top of the frame.
  const { guide } = await import("../features/guide/guide-store");
  const { tours } = await import("../features/guide/tours");
  for (const tour of tours) {
    for (let cursor = 0; cursor < tour.steps.length; cursor++) {
      await act(async () => {
        guide.setState({ progress: { tourId: tour.id, cursor, skipped: [], revision: 1 } });
        await settle();
      });
      const coach = document.querySelector("[data-testid='guide-coach']");
      expect(coach, `${tour.id} step ${cursor}`).not.toBeNull();
      shown.push(...shownTexts(coach!));
    }
  }
  await act(async () => {
    guide.setState({ progress: { tourId: null, cursor: 0, skipped: [], revision: 1 } });
    await settle();
  });

  // Every dialog the frame can raise: the preparation question, each phase of
  // the update dialog, the close guard.
  const { preflightDialog } = await import("../features/session-start/preflight");
  const { preparationIssueTexts } = await import("../features/session-start/readiness");
  await act(async () => {
    preflightDialog.setState({ issues: Object.keys(preparationIssueTexts) as never[], resolve: () => {} });
    await settle();
  });
  shown.push(...shownTexts(document.body));
  await act(async () => {
    preflightDialog.setState({ issues: [], resolve: null });
    await settle();
  });
  const { updates } = await import("../features/updates/update-store");
  const phases = ["idle", "checking", "current", "available", "waiting", "downloading", "installing", "error"] as const;
  for (const phase of phases) {
    await act(async () => {
      updates.setState({
        open: true, error: "",
        status: { currentVersion: "1.0.0", availableVersion: "1.1.0", notes: "", phase, progress: 40, message: null },
      });
      await settle();
    });
    expect(document.querySelector("[role=dialog], .update-dialog"), phase).not.toBeNull();
    shown.push(...shownTexts(document.body));
  }
  await act(async () => {
    updates.setState({ open: false });
    await settle();
  });
  view.unmount();
  const { CloseGuard } = await import("./settings/frame/CloseGuard");
  const { saveTracker } = await import("../foundation/client/save-tracker");
  const guard = render(<CloseGuard />);
  await act(async () => {
    saveTracker.setState({ exitDecision: () => {} });
    await settle();
  });
  shown.push(...shownTexts(document.body));
  guard.unmount();

  render(<Wizard onComplete={() => {}} />);
  await act(settle);
  shown.push(...shownTexts(document.body));
  return { shown, translatorMisses, dictionary };
}

describe("every message the pages show by id", () => {
  it("holds its own language in each column and names no Windows part on this desktop", async () => {
    await freshPage(scriptedBridge("settings"));
    const { messageRows } = await import("../foundation/i18n/message-table");
    const { genericErrorRows } = await import("../foundation/i18n/generic-error-texts");
    const { installPageTexts } = await import("./dictionary");
    installPageTexts();
    const { dictionary } = await import("../foundation/dictionary/dictionary");
    const indonesianOnly = new Set([...dictionary].filter(([id, en]) => id !== en && !dictionary.has(en)).map(([id]) => id));
    const englishOnly = new Set([...dictionary].filter(([id, en]) => id !== en && !dictionary.has(en)).map(([, en]) => en));
    const faults = [...messageRows, ...genericErrorRows].flatMap(([key, en, id]) => [
      ...(indonesianOnly.has(en) ? [`${key}: Indonesian in en-US`] : []),
      ...(englishOnly.has(id) ? [`${key}: English in id-ID`] : []),
      ...(/Windows|WDA_|Credential Manager/.test(`${en} ${id}`) ? [`${key}: names Windows`] : []),
    ]);
    expect(faults).toEqual([]);
  });
});

describe("every shown text in both languages", () => {
  it("has an English entry for every text looked up in en-US", async () => {
    const { translatorMisses, shown } = await walk("en-US");
    expect(shown.length).toBeGreaterThan(50);
    // The walk reaches the dialogs and the notice stack, not only the frame.
    for (const text of ["Enable overlay stealth?", "Complete your session preparation?", "Installing update…", "You have unsaved changes"]) {
      expect(shown).toContain(text);
    }
    expect([...translatorMisses]).toEqual([]);
    const { dictionary } = await import("../foundation/dictionary/dictionary");
    const indonesianOnly = new Set([...dictionary].filter(([id, en]) => id !== en && !dictionary.has(en) && /[a-z]/.test(id)).map(([id]) => id));
    expect(shown.filter((text) => indonesianOnly.has(text))).toEqual([]);
  });

  it.each(["en-US", "id-ID"] as const)("names no Windows part on this desktop in %s", async (locale) => {
    const { shown } = await walk(locale);
    expect(shown.filter((text) => /Windows|WDA_|Credential Manager/.test(text))).toEqual([]);
  });

  it("shows no English-only text in id-ID", async () => {
    const { shown, dictionary } = await walk("id-ID");
    expect(shown).toContain("Mulai panduan");
    const englishOnly = new Set([...dictionary].filter(([id, en]) => id !== en && !dictionary.has(en)).map(([, en]) => en));
    expect(shown.filter((text) => englishOnly.has(text))).toEqual([]);
  });
});

// The core's own texts, read from its texts headers: each constant's literal, adjacent pieces joined.
function coreTexts(): { name: string; file: string; text: string }[] {
  const root = path.resolve(__dirname, "../../../src");
  const headers = fs.readdirSync(root, { recursive: true, encoding: "utf8" }).filter((file) => file.endsWith("_texts.h"));
  return headers.flatMap((file) => {
    const source = fs.readFileSync(path.join(root, file), "utf8");
    return [...source.matchAll(/(k\w+)\s*=\s*((?:"(?:[^"\\]|\\.)*"\s*)+);/g)].map(([, name, literals]) => ({
      name, file,
      text: [...literals.matchAll(/"((?:[^"\\]|\\.)*)"/g)].map(([, piece]) => JSON.parse(`"${piece}"`) as string).join(""),
    }));
  });
}

// Texts that never reach a page as they stand.
const notShown = new Set([
  // The AI's instructions, the console tools' output and the program's own start dialog.
  "ai/prompt/answer_prompt_texts.h", "tools/tool_texts.h", "lifecycle/lifecycle_texts.h",
]);
const notShownNames = new Set([
  // The profile review's instruction to the AI.
  "kInstruction",
  // Event names, file names and extensions.
  "kHistoryChangedEvent", "kInterviewReminderEvent", "kMarkdownFilterName", "kMarkdownExtension", "kMarkdownFileName",
  "kCalendarExtension", "kCalendarFileName",
  // The exported documents and stored names keep their fixed wording.
  "kMarkdownStarted", "kMarkdownEnded", "kMarkdownInterrupted", "kMarkdownTurn", "kMarkdownTotalTime", "kMarkdownOriginalText",
  "kMarkdownPassage", "kMarkdownReviewed", "kMarkdownSuggested", "kMarkdownOwner", "kMarkdownDue", "kMarkdownMeetingResults",
  "kMarkdownDecision", "kMarkdownAction", "kMarkdownOpenQuestion", "kCalendarAlarmDescription", "kMeetingTitle",
  "kGeneralProfileName", "kGeneralProfileTitle", "kUntitledSource", "kTranslateTitle", "kInterviewTitle", "kProvider",
  // The browser tab after a sign-in, and texts only for the log.
  "kGoogleSignInReturned", "kModelSwitchReason", "kCredentialDialogFailed", "kNoCredentialDialog",
]);

describe("every core text that can reach a page", () => {
  it("shows in the page's language, in both languages", async () => {
    await freshPage(scriptedBridge("settings"));
    const { installPageTexts } = await import("./dictionary");
    installPageTexts();
    const { translateCoreText } = await import("../foundation/dictionary/translator");
    const { dictionary } = await import("../foundation/dictionary/dictionary");
    const { coreEnglishTexts } = await import("../foundation/dictionary/core-texts");
    const indonesian = (text: string) => dictionary.has(text) && dictionary.get(text) !== text;
    const english = (text: string) => text in coreEnglishTexts;
    const walked = coreTexts().filter(({ file, name }) => !notShown.has(file) && !notShownNames.has(name));
    expect(walked.map((t) => t.text)).toContain("Koneksi riset gagal atau melewati batas waktu.");
    const faults = walked.flatMap(({ file, name, text }) => [
      ...(!indonesian(text) && !english(text) ? [`${file} ${name}: in neither column`] : []),
      ...(indonesian(translateCoreText(text, "en-US")) ? [`${file} ${name}: Indonesian in en-US`] : []),
      ...(english(translateCoreText(text, "id-ID")) ? [`${file} ${name}: English in id-ID`] : []),
    ]);
    expect(faults).toEqual([]);
  });

  // The core fills these with its values; the page shows the whole sentence in its language.
  it.each([
    {
      name: "kWipeIncomplete", values: ["dihapus", "belum dihapus", "dihapus"],
      "en-US": "Deletion is not complete. Local data: deleted; main API key: not deleted; free-quota API key: deleted. Delete the data again to finish the remaining parts.",
      "id-ID": "Penghapusan belum lengkap. Data lokal: dihapus; key API utama: belum dihapus; key API kuota gratis: dihapus. Coba hapus data lagi untuk menyelesaikan bagian yang tersisa.",
    },
    {
      name: "kBudget", values: ["3501", "6000", "0", "12", "3489", "0"],
      "en-US": "Total tokens: 3501 / 6000 (resume: 0, jd: 12, notes: 3489, custom: 0)",
      "id-ID": "Total token: 3501 / 6000 (CV: 0, deskripsi pekerjaan: 12, catatan: 3489, instruksi khusus: 0)",
    },
    { name: "kFileSizeRefusal", values: ["5242881"], "en-US": "File size 5242881 exceeds 5 MB limit", "id-ID": "Ukuran berkas 5242881 melebihi batas 5 MB" },
    {
      name: "kUnsupportedExtension", values: ["interview dihapus.rtf"],
      "en-US": "Unsupported extension for interview dihapus.rtf", "id-ID": "Ekstensi tidak didukung untuk interview dihapus.rtf",
    },
    {
      name: "kShortcutParseError", values: ["Shortcut is not registered"],
      "en-US": "Parse error: Shortcut is not registered", "id-ID": "Kesalahan format: Pintasan belum terdaftar",
    },
  ])("$name, filled by the core, in both languages", async ({ name, values, ...shown }) => {
    await freshPage(scriptedBridge("settings"));
    const { installPageTexts } = await import("./dictionary");
    installPageTexts();
    const { translateCoreText } = await import("../foundation/dictionary/translator");
    const template = coreTexts().find((t) => t.name === name)?.text ?? "";
    let slot = 0;
    const sent = template.replace(/\{\}/g, () => values[slot++]);
    expect(slot).toBe(values.length);
    expect(translateCoreText(sent, "en-US")).toBe(shown["en-US"]);
    expect(translateCoreText(sent, "id-ID")).toBe(shown["id-ID"]);
  });
});
