import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { AssistantConfig, Locale } from "../../foundation/client/records";
import { freshPage, storageChangedElsewhere } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { placeCoach, highlightRect } from "./placement";
import { stepTable } from "./steps";
import { tours } from "./tours";

afterEach(cleanup);

describe("tour data", () => {
  it("holds 22 tours over 41 steps, each step id with one place", () => {
    expect(tours).toHaveLength(22);
    expect(Object.keys(stepTable)).toHaveLength(41);
    const used = new Set(tours.flatMap((t) => t.steps.map((s) => s.id)));
    expect(used.size).toBe(41);
    expect(tours.find((t) => t.id === "references")?.steps.map((s) => s.id)).toEqual(["profile", "references", "select"]);
    for (const tour of tours) {
      for (const step of tour.steps) {
        expect(step.surface === "settings" ? step.page : undefined, `${tour.id}/${step.id}`).toBe(stepTable[step.id].page);
      }
    }
  });

  it("names the mode in the first step of each workflow tour, Screen Solve by the technical interview", () => {
    const first = (id: string) => tours.find((t) => t.id === id)!.steps[0];
    expect(first("interview")).toMatchObject({ id: "mode", gate: "mode", title: "Pilih Interview" });
    expect(first("screen-solve")).toMatchObject({ id: "mode", title: "Pilih Interview teknis" });
    expect(tours.find((t) => t.id === "screen-solve")!.mode).toBe("technical");
    expect(first("teleprompter")).toMatchObject({ id: "profile", gate: "profile" });
  });
});

describe("managed access and the tour list", () => {
  it("sends the key steps to the account, and leaves the connections tour out", async () => {
    const { resolvedStep, tourById } = await import("./tours");
    const connections = tourById("connections")!;
    const [connection, transcription, models] = connections.steps.map((s) => resolvedStep(connections, s, true));
    expect(connection).toMatchObject({ page: "account", target: "account", enTitle: "Sign in to the Parlune AI service" });
    expect(transcription).toMatchObject({ page: "audio", target: "audio-devices" });
    expect(models).toMatchObject({ target: "overlay-context", page: undefined });
    expect(resolvedStep(connections, connections.steps[0], false)).toMatchObject({ page: "providers", target: "connections", enTitle: "Connect AI" });
    const interview = tourById("interview")!;
    expect(resolvedStep(interview, interview.steps[0], false).target).toBe("feature-interview");

    await page("en-US");
    const { listedTours } = await import("../../pages/settings/guide/GuideTab");
    const { translateSource } = await import("../../foundation/dictionary/translator");
    const en = (text: string) => translateSource(text, "en-US");
    const ids = (filter: Parameters<typeof listedTours>[0], search: string, managed: boolean) =>
      listedTours(filter, search, managed, en, "en-US").map((t) => t.id);
    expect(ids("Semua", "", false)).toHaveLength(22);
    expect(ids("Semua", "", true)).not.toContain("connections");
    expect(ids("Kontrol", "", false)).toEqual(["history", "overlay", "shortcuts", "privacy"]);
    // Found by its description alone, whatever the case and the spaces around.
    expect(ids("Semua", "  CUSTOMER ", false)).toEqual(["support"]);
    expect(ids("Fitur", "keyboard", false)).toEqual([]);
  });
});

describe("coach placement", () => {
  const W = 1000;
  const H = 700;
  const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom });
  it.each([
    { name: "below a target with room under it", target: rect(400, 100, 600, 140), side: "bottom", at: [350, 152] },
    { name: "right of a target at the bottom edge", target: rect(100, 560, 300, 680), side: "right", at: [312, 570] },
    { name: "above a target at the bottom right", target: rect(650, 600, 930, 690), side: "top", at: [640, 488] },
    { name: "left of a tall target on the right", target: rect(700, 0, 990, 700), side: "left", at: [388, 300] },
  ])("$name", ({ target, side, at }) => {
    expect(placeCoach(W, H, target, 300, 100)).toEqual({ side, left: at[0], top: at[1] });
  });

  it("clamps every side when none fits and takes the least covering, nearest one, the earlier on a tie", () => {
    // A target over the whole window: every clamped card covers it alike, so the first candidate wins.
    expect(placeCoach(W, H, rect(2, 2, 996, 696), 300, 100)).toMatchObject({ side: "bottom", left: 349, top: 588 });
    // A band across the middle: clamped, bottom and top both stay 8 px off it; bottom comes first.
    expect(placeCoach(400, 300, rect(0, 120, 400, 180), 300, 100)).toMatchObject({ side: "bottom", left: 50, top: 188 });
  });

  it("sits in the bottom-right corner 12 px in without a target, and keeps a card wider than the window inside", () => {
    expect(placeCoach(W, H, null, 320, 180)).toEqual({ side: "fallback", left: 668, top: 508 });
    expect(placeCoach(200, 100, null, 320, 180)).toEqual({ side: "fallback", left: 12, top: 12 });
  });

  it("grows the highlight by 3 px and keeps it 2 px inside the window", () => {
    expect(highlightRect(rect(10, 10, 50, 50), W, H)).toEqual(rect(7, 7, 53, 53));
    expect(highlightRect(rect(0, 0, 1000, 700), W, H)).toEqual(rect(2, 2, 996, 696));
  });
});

const baseConfig: Partial<AssistantConfig> = { mode: "interview", accessMode: "ownKey", profileId: null, setupVersion: 1 };

async function page(locale: Locale = "en-US", answers: Record<string, (args: Record<string, unknown>) => unknown> = {}, storage: Record<string, string> = {}) {
  const bridge: ScriptedBridge = scriptedBridge("settings");
  let stored = { tourId: null as string | null, cursor: 0, skipped: [] as number[], revision: 0 };
  bridge.answer("guide_get", () => stored);
  bridge.answer("guide_save", ({ progress }) => {
    const p = progress as typeof stored;
    if (p.revision !== stored.revision) return Promise.reject({ code: "Validation", messageId: "error.internal", details: "Panduan sudah berubah di jendela lain. Coba lagi." });
    stored = { ...p, revision: p.revision + 1 };
    bridge.emit("guide-progress", stored);
    return stored;
  });
  bridge.answer("show_settings", () => null);
  bridge.answer("show_overlay", () => null);
  for (const [command, answer] of Object.entries(answers)) bridge.answer(command, answer);
  await freshPage(bridge, { mirtoai_locale: locale, ...storage });
  (await import("../../pages/dictionary")).installPageTexts();
  const { assistantConfig } = await import("../../foundation/stores/assistant-config");
  assistantConfig.setState((s) => ({ config: { ...s.config, ...baseConfig } }));
  const store = await import("./guide-store");
  await store.loadGuide();
  return { bridge, store, stored: () => stored };
}

describe("guide store", () => {
  it("records a skipped optional step, drops it again on a plain step forward, and keeps it going back", async () => {
    const { store } = await page();
    await store.startTour("interview");
    await store.moveTour(1); // mode → profile
    await store.moveTour(1, true); // skip profile
    expect(store.guide.getState().progress).toMatchObject({ cursor: 2, skipped: [1] });
    await store.moveTour(-1);
    expect(store.guide.getState().progress).toMatchObject({ cursor: 1, skipped: [1] });
    await store.moveTour(1);
    expect(store.guide.getState().progress).toMatchObject({ cursor: 2, skipped: [] });
    await expect(store.moveTour(1, true)).resolves.toBeUndefined(); // plan is optional too
    await store.moveTour(-3);
    await expect(store.moveTour(1, true)).rejects.toThrow("Langkah ini wajib; gunakan Keluar untuk menghentikan tur.");
    await store.moveTour(-1);
    expect(store.guide.getState().progress.cursor).toBe(0);
  });

  it.each([
    { name: "an unknown tour", progress: { tourId: "nope", cursor: 0, skipped: [], revision: 5 } },
    { name: "a cursor past the tour", progress: { tourId: "shortcuts", cursor: 1, skipped: [], revision: 5 } },
    { name: "a fractional cursor", progress: { tourId: "interview", cursor: 1.5, skipped: [], revision: 5 } },
    { name: "a required step among the skipped", progress: { tourId: "interview", cursor: 3, skipped: [0], revision: 5 } },
    { name: "a fractional skipped index", progress: { tourId: "interview", cursor: 3, skipped: [1.5], revision: 5 } },
  ])("refuses $name and keeps what it had", async ({ progress }) => {
    const { store, bridge } = await page();
    await store.startTour("privacy");
    const before = store.guide.getState().progress;
    bridge.emit("guide-progress", progress);
    expect(store.guide.getState().progress).toEqual(before);
    expect(store.guide.getState().error).toBe("Langkah panduan tidak tersedia. Tutup tur lalu buka kembali.");
  });

  it("ignores progress older than its own", async () => {
    const { store, bridge } = await page();
    await store.startTour("shortcuts");
    bridge.emit("guide-progress", { tourId: null, cursor: 0, skipped: [], revision: 0 });
    expect(store.guide.getState().progress).toMatchObject({ tourId: "shortcuts", revision: 1 });
  });

  it("shows a refused save and reloads the core's progress", async () => {
    const { store, bridge } = await page();
    bridge.answer("guide_save", () => Promise.reject({ code: "Validation", messageId: "error.internal", details: "Akhiri sesi sebelum melanjutkan tur persiapan." }));
    bridge.answer("guide_get", () => ({ tourId: null, cursor: 0, skipped: [], revision: 7 }));
    await expect(store.startTour("shortcuts")).rejects.toBeTruthy();
    expect(store.guide.getState()).toMatchObject({ error: "End the session before continuing the preparation tour.", busy: false, progress: { revision: 7 } });
  });

  it("drops a second save while one runs", async () => {
    const { store, bridge } = await page();
    const answer = deferred();
    bridge.answer("guide_save", () => answer.promise);
    const first = store.startTour("shortcuts");
    await store.startTour("privacy");
    answer.resolve({ tourId: "shortcuts", cursor: 0, skipped: [], revision: 1 });
    await first;
    expect(bridge.calls.filter((c) => c.command === "guide_save")).toHaveLength(1);
  });

  it("adds a finished tour to the viewed list once, drops unknown ids, and follows another window", async () => {
    const { store } = await page("en-US", {}, { mirtoai_guide_viewed_v1: JSON.stringify(["gone", "privacy"]) });
    expect(store.guide.getState().viewed).toEqual(["privacy"]);
    for (let i = 0; i < 2; i++) {
      await store.startTour("shortcuts");
      await store.finishTour();
    }
    expect(JSON.parse(localStorage.getItem("mirtoai_guide_viewed_v1")!)).toEqual(["privacy", "shortcuts"]);
    expect(store.guide.getState().progress).toMatchObject({ tourId: null, revision: 4 });
    storageChangedElsewhere("mirtoai_guide_viewed_v1", JSON.stringify(["audio"]));
    expect(store.guide.getState().viewed).toEqual(["audio"]);
  });

  it("makes the workflow pickers show the group of a tour named after a mode, while it runs", async () => {
    const { store } = await page();
    const { guideFocus: guidedMode } = await import("../../foundation/stores/guide-focus");
    await store.startTour("sales");
    expect(guidedMode.getState().mode).toBe("sales");
    await store.closeTour();
    await store.startTour("screen-solve");
    expect(guidedMode.getState().mode).toBeNull();
  });

  it("fails to start an unknown tour", async () => {
    const { store } = await page();
    await expect(store.startTour("nope")).rejects.toThrow("Panduan tidak tersedia.");
  });
});

describe("gates", () => {
  const keys = [{ provider: "openAi" as const, hasKey: true }];
  const prefs = { transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null } as never;
  it.each([
    { gate: "mode", tour: "meeting", patch: {}, en: "Select Meeting notes to continue.", id: "Pilih Catat rapat untuk melanjutkan." },
    { gate: "mode", tour: "screen-solve", patch: {}, en: "Select Technical interview to continue.", id: "Pilih Interview teknis untuk melanjutkan." },
    { gate: "mode", tour: "interview", patch: {}, en: null, id: null },
    { gate: "profile", tour: "profiles", patch: { config: { profileId: "gone" } }, en: "Save and use a profile first.", id: "Simpan dan Gunakan profil terlebih dahulu." },
    { gate: "profile", tour: "profiles", patch: { config: { profileId: "p1" } }, en: null, id: null },
    { gate: "answer", tour: "interview", patch: { keys: [] }, en: "Select an answer service and connect its key.", id: "Pilih mesin jawaban di atas lalu hubungkan key yang sesuai." },
    { gate: "answer", tour: "interview", patch: { config: { accessMode: "managedPreview" } }, en: "Sign in to Parlune", id: "Masuk ke akun Parlune" },
    { gate: "vision", tour: "screen-solve", patch: { keys: [{ provider: "groq", hasKey: true }] }, en: "Connect your primary service for Screen Solve.", id: "Hubungkan key API utama untuk Screen Solve." },
    { gate: "transcription", tour: "audio", patch: { preferences: null }, en: "Checking transcription settings…", id: "Memeriksa pilihan transkripsi…" },
    {
      gate: "transcription", tour: "audio", patch: { preferences: { ...(prefs as object), transcriptionEngine: "localWhisper" }, models: [{ model: "base", installed: false, cpuSupported: true }] },
      en: "Download the selected model or connect an online service.", id: "Unduh model lokal yang dipilih, atau gunakan mesin online dengan key.",
    },
    { gate: "transcription", tour: "audio", patch: { keys: [] }, en: "Connect the selected transcription service in AI connection.", id: "Hubungkan key mesin transkripsi yang dipilih pada Koneksi AI." },
    { gate: "ready", tour: "interview", patch: { loopbackAvailable: false }, en: "Select an audio device", id: "Pilih perangkat audio" },
    { gate: "ready", tour: "meeting", patch: {}, en: "The session type changed. Select the session used by this guide again.", id: "Fitur berubah. Pilih kembali fitur yang sedang dipandu." },
    { gate: "ready", tour: "interview", patch: {}, en: null, id: null },
    {
      gate: "script", tour: "teleprompter",
      patch: { config: { mode: "teleprompter", profileId: "p1" }, scripts: { profileId: "p1", scripts: [{ selected: true, content: "  " }], loading: false, error: "" } },
      en: "Save a script and select Use in overlay first.", id: "Simpan naskah dan klik Gunakan di overlay terlebih dahulu.",
    },
    {
      gate: "script", tour: "teleprompter",
      patch: { config: { mode: "teleprompter", profileId: "p1" }, scripts: { profileId: "p1", scripts: [{ selected: true, content: "Hello" }], loading: false, error: "" } },
      en: null, id: null,
    },
  ])("$gate in $tour: $en", async ({ gate, tour, patch, en, id }) => {
    await page();
    const { gateMessage } = await import("./gates");
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    const { tourById } = await import("./tours");
    const p = patch as Record<string, unknown>;
    const inputs = {
      profiles: [{ id: "p1" }] as never, preferences: prefs, keys, models: [], loopbackAvailable: true, account: null,
      scripts: { profileId: "", scripts: [], loading: false, error: "" }, ...p,
      config: { ...assistantConfig.getState().config, ...(p.config as object) },
    } as never;
    expect(gateMessage(gate as never, tourById(tour)!, inputs, "en-US")).toBe(en);
    expect(gateMessage(gate as never, tourById(tour)!, inputs, "id-ID")).toBe(id === null ? null : id.replace("Interview", "Wawancara"));
  });
});

describe("the coach", () => {
  async function coach(locale: Locale = "en-US", answers: Record<string, (args: Record<string, unknown>) => unknown> = {}, surface: "settings" | "overlay" = "settings") {
    const env = await page(locale, {
      preferences_get: () => ({ transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, saveTranscripts: true }),
      secret_status: () => [{ provider: "openAi", hasKey: true }],
      profile_list: () => [],
      list_audio_devices: () => [],
      local_models_status: () => [],
      ...answers,
    });
    const { GuideCoach } = await import("./GuideCoach");
    const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
    render(
      <>
        <button type="button" data-guide="nav-guide">Start guide</button>
        <div data-guide-page={uiPreferences.getState().activeSettingsTab}><section data-guide="hotkeys">keys</section><div data-guide="session-launch">launch</div></div>
        <button type="button" data-guide="overlay-play">Play</button>
        <GuideCoach surface={surface} />
      </>,
    );
    await act(settle);
    return { ...env, uiPreferences };
  }

  it("opens the step's tab, finishes with one viewed entry and returns to the guide tab", async () => {
    const { store, uiPreferences, stored } = await coach();
    await act(() => store.startAndOpen("shortcuts"));
    await act(settle);
    expect(uiPreferences.getState().activeSettingsTab).toBe("hotkeys");
    const card = screen.getByTestId("guide-coach");
    expect(card.getAttribute("aria-label")).toBe("Guide: Shortcuts");
    expect(card.textContent).toContain("Review keyboard shortcuts");
    expect(card.textContent).toContain("Shortcuts | 1/1");
    expect(screen.queryByRole("button", { name: "Skip" })).toBeNull();
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Complete" }));
      await settle();
    });
    expect(stored()).toMatchObject({ tourId: null, revision: 2 });
    expect(uiPreferences.getState().activeSettingsTab).toBe("guide");
    expect(screen.queryByTestId("guide-coach")).toBeNull();
    expect(store.guide.getState().viewed).toEqual(["shortcuts"]);
  });

  it("holds Continue on the readiness step without an audio device, and says where a step on another tab is", async () => {
    const { store, uiPreferences } = await coach();
    await act(() => store.startTour("interview"));
    const checkIndex = store.currentTour()!.steps.findIndex((s) => s.id === "check");
    const { guide } = store;
    await act(async () => {
      guide.setState({ progress: { ...guide.getState().progress, cursor: checkIndex } });
      await settle();
    });
    expect(uiPreferences.getState().activeSettingsTab).toBe("workspace");
    expect(screen.getByRole("status").textContent).toBe("Select an audio device");
    expect((screen.getByRole("button", { name: "Continue" }) as HTMLButtonElement).disabled).toBe(true);
    await act(async () => {
      uiPreferences.setState({ activeSettingsTab: "general" });
      await settle();
    });
    expect(screen.getByTestId("guide-coach").textContent).toContain("Reopen the page for this step.");
    expect(screen.getByTestId("guide-coach").getAttribute("data-side")).toBe("fallback");
  });

  it("closes the tour on Escape and when a session starts", async () => {
    const { store } = await coach("id-ID");
    await act(() => store.startTour("privacy"));
    expect(screen.getByTestId("guide-coach").getAttribute("aria-label")).toBe("Panduan Privasi & pemakaian");
    await act(async () => {
      fireEvent.keyDown(window, { key: "Escape" });
      await settle();
    });
    expect(store.guide.getState().progress.tourId).toBeNull();
    await act(() => store.startTour("privacy"));
    const { liveSession } = await import("../../foundation/stores/live-session");
    await act(async () => {
      liveSession.setState({ state: "Running" as never });
      await settle();
    });
    expect(store.guide.getState().progress.tourId).toBeNull();
  });

  it("blocks Complete once the mode changed on a workflow tour's last step", async () => {
    const { store } = await coach("en-US", { list_audio_devices: () => ["Speakers"] }, "overlay");
    await act(() => store.startTour("translate"));
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    await act(async () => {
      assistantConfig.setState((s) => ({ config: { ...s.config, mode: "translate" } }));
      store.guide.setState({ progress: { ...store.guide.getState().progress, cursor: 7 } });
      await settle();
    });
    expect((screen.getByRole("button", { name: "Complete" }) as HTMLButtonElement).disabled).toBe(false);
    await act(async () => {
      assistantConfig.setState((s) => ({ config: { ...s.config, mode: "meeting" } }));
      await settle();
    });
    expect(screen.getByRole("status").textContent).toBe("Select Translation to continue.");
    expect((screen.getByRole("button", { name: "Complete" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
