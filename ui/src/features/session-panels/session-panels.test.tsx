import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { AppPreferences } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

let bridge: ScriptedBridge;
const stored: AppPreferences = {
  onboardingCompleted: true, onboardingStep: 0, consentAccepted: true, saveTranscripts: true, retentionDays: 30, micEnabled: false,
  transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null,
};

beforeEach(async () => {
  bridge = scriptedBridge("overlay");
  await freshPage(bridge);
});

/** Picks a value in the labelled drop-down through its native select, as the control's own choice does. */
const pick = (label: string, value: string) => {
  const native = screen.getByRole("combobox", { name: label }).parentElement?.querySelector("select") as HTMLSelectElement;
  fireEvent.change(native, { target: { value } });
};
const engineSaves = () => bridge.calls.filter((c) => c.command === "set_ai_engines").map((c) => c.args);

describe("engine bar", () => {
  let groqKey = false;
  beforeEach(() => {
    groqKey = false;
    bridge.answer("preferences_get", () => stored);
    bridge.answer("secret_status", () => [{ provider: "openAi", hasKey: true }, { provider: "groq", hasKey: groqKey }]);
    bridge.answer("local_models_status", () => [
      { model: "tiny", installed: true, cpuSupported: true }, { model: "base", installed: true, cpuSupported: true },
      { model: "small", installed: false, cpuSupported: true },
    ]);
    bridge.answer("set_ai_engines", (args) => ({ ...stored, ...Object.fromEntries(Object.entries(args).filter(([, v]) => v !== undefined)) }));
    bridge.answer("secret_configure", () => {
      groqKey = true;
      return null;
    });
  });

  const mount = async () => {
    const { EngineBar } = await import("./EngineBar");
    render(<EngineBar />);
    await act(settle);
  };

  it("asks for the free-quota key instead of saving, and saves the waiting choice once connected", async () => {
    await mount();
    pick("Jawaban", "groq");
    await act(settle);
    expect(engineSaves()).toEqual([]);
    expect(screen.getByRole("alert").textContent).toContain("API kuota gratis belum terhubung");
    fireEvent.click(screen.getByRole("button", { name: "Hubungkan" }));
    await act(settle);
    expect(bridge.calls.some((c) => c.command === "secret_configure" && c.args.provider === "groq")).toBe(true);
    expect(engineSaves().at(-1)).toEqual({ transcriptionEngine: "openAi", answerProvider: "groq", localWhisperModel: "base" });
    expect(screen.queryByText(/belum terhubung/)).toBeNull();
  });

  it("keeps the prompt and saves nothing when the key dialog stores no key", async () => {
    bridge.answer("secret_configure", () => null);
    await mount();
    pick("Transkripsi", "groq");
    fireEvent.click(screen.getByRole("button", { name: "Hubungkan" }));
    await act(settle);
    expect(engineSaves().filter((a) => a.transcriptionEngine === "groq")).toEqual([]);
    expect(screen.getByText(/belum terhubung/)).toBeTruthy();
  });

  it("saves local transcription without a key and offers only downloaded models", async () => {
    bridge.answer("secret_status", () => []);
    await mount();
    pick("Transkripsi", "localWhisper");
    await act(settle);
    expect(screen.queryByText(/belum terhubung/)).toBeNull();
    expect(engineSaves()).toEqual([{ transcriptionEngine: "localWhisper", answerProvider: "openAi", localWhisperModel: "base" }]);
    fireEvent.click(screen.getByRole("combobox", { name: "Model lokal" }));
    const small = screen.getByRole("option", { name: "Akurasi tinggi | belum diunduh" });
    expect(small.getAttribute("aria-disabled")).toBe("true");
  });
});

describe("usage panel", () => {
  const mount = async (generationLimit: number, metrics: Record<string, unknown> | null) => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    const { liveSession } = await import("../../foundation/stores/live-session");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, generationLimit } });
    liveSession.setState({ metrics });
    const { UsagePanel } = await import("./UsagePanel");
    render(<UsagePanel />);
  };
  const figure = (label: string) => screen.getByText(label).nextElementSibling?.textContent;

  it("offers a configured limit that is none of the choices after 100, and saves a choice", async () => {
    bridge.answer("assistant_save", (args) => args.config);
    await mount(30, null);
    fireEvent.click(screen.getByRole("combobox", { name: "Batas jawaban / sesi" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(
      ["Tanpa batas", "10 jawaban", "25 jawaban", "50 jawaban", "100 jawaban", "30 jawaban"]);
    pick("Batas jawaban / sesi", "25");
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "assistant_save")?.args.config).toMatchObject({ generationLimit: 25 });
    expect(screen.getByText("Belum ada sesi terukur.")).toBeTruthy();
  });

  it("shows the own-key session figures, never a negative transcript count, and the attempts without a report", async () => {
    await mount(10, {
      localTranscription: true, audioSubmittedMs: 90_000, sttRequests: 3, sttCompleted: 1, emptyTranscripts: 2, sttErrors: 1,
      queuedAudioMs: 1250, localProcessingRatio: null, generationJobs: 4, generationRequests: 6, usageReports: 4,
      inputTokens: 12_345, outputTokens: 678, sttP50Ms: 1234, sttP95Ms: null,
    });
    expect(figure("Audio dikirim")).toBe("1.5 menit");
    expect(figure("Hasil transkripsi")).toBe("0 teks | 2 kosong | 1 gagal");
    expect(figure("Antrean audio")).toBe("1.3 dtk");
    expect(figure("Waktu per 1 detik audio")).toBe("—");
    expect(figure("Jawaban dimulai")).toBe("4 / 10");
    expect(figure("Token masuk / keluar")).toBe("12,345 / 678");
    expect(screen.getByText("1.23 s")).toBeTruthy();
    expect(screen.getByText("2 percobaan belum memiliki laporan token.", { exact: false })).toBeTruthy();
  });
});

describe("audio devices panel", () => {
  let saves: AppPreferences[];
  let failSaves: boolean;
  beforeEach(() => {
    saves = [];
    failSaves = true;
    bridge.answer("preferences_get", () => stored);
    bridge.answer("list_audio_devices", (args) => (args.kind === "mic" ? ["Headset Mic"] : ["Speakers", "Headphones"]));
    bridge.answer("preferences_save", (args) => {
      if (failSaves) throw "disk full";
      saves.push(args.preferences as AppPreferences);
      return args.preferences;
    });
  });
  afterEach(() => vi.useRealTimers());

  const mount = async () => {
    const { AudioPanel } = await import("./AudioPanel");
    render(<AudioPanel />);
    await act(settle);
  };

  it("saves a device choice by itself, and after a failed automatic save waits for the next change", async () => {
    await mount();
    vi.useFakeTimers();
    pick("Speaker atau headset", "Headphones");
    expect(screen.getByText("Perubahan belum disimpan")).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(screen.getByRole("alert").textContent).toContain("disk full");
    const attempts = () => bridge.calls.filter((c) => c.command === "preferences_save").length;
    expect(attempts()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(attempts()).toBe(1);
    failSaves = false;
    pick("Speaker atau headset", "Speakers");
    await act(() => vi.advanceTimersByTimeAsync(600));
    expect(saves).toEqual([{ ...stored, loopbackDevice: "Speakers" }]);
    expect(screen.getByText("Sumber audio disimpan untuk sesi berikutnya.")).toBeTruthy();
    expect(screen.queryByText("Perubahan belum disimpan")).toBeNull();
  });

  it("answers its owner's save-pending: true with nothing changed, false while testing, else the save's outcome", async () => {
    const { deferred } = await import("../../test/scripted-bridge");
    const { AudioPanel } = await import("./AudioPanel");
    const handle: { current: (() => Promise<boolean>) | null } = { current: null };
    render(<AudioPanel savePending={handle} />);
    await act(settle);
    expect(await handle.current?.()).toBe(true);
    const probe = deferred();
    bridge.answer("test_audio_capture", () => probe.promise);
    fireEvent.click(screen.getByRole("button", { name: "Uji tangkapan" }));
    await act(settle);
    expect(await handle.current?.()).toBe(false);
    await act(async () => probe.resolve({ finished: true, detected: false, device: null, peakRms: 0 }));
    pick("Speaker atau headset", "Headphones");
    let outcome: boolean | undefined;
    await act(async () => void (outcome = await handle.current?.()));
    expect(outcome).toBe(false);
    expect(screen.getByText("Perubahan belum disimpan")).toBeTruthy();
    failSaves = false;
    await act(async () => void (outcome = await handle.current?.()));
    expect(outcome).toBe(true);
    expect(saves.at(-1)?.loopbackDevice).toBe("Headphones");
  });

  it("locks the devices and the save button while a session runs, keeping a draft made before", async () => {
    const { keepAudioDraft } = await import("../../foundation/stores/audio-draft");
    keepAudioDraft({ micEnabled: true, micDevice: "Headset Mic", loopbackDevice: null });
    const { liveSession } = await import("../../foundation/stores/live-session");
    liveSession.setState({ state: "Listening" });
    await mount();
    expect(screen.getByText("Hentikan sesi untuk mengganti.")).toBeTruthy();
    expect(screen.getByRole("combobox", { name: "Speaker atau headset" }).hasAttribute("disabled")).toBe(true);
    expect(screen.getByRole("combobox", { name: "Mikrofon" }).textContent).toBe("Headset Mic");
    expect((screen.getByRole("button", { name: "Simpan pengaturan audio" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("switch", { name: "Aktifkan mikrofon" }) as HTMLInputElement).disabled).toBe(true);
  });
});

describe("transcription panel", () => {
  it.each([
    ["half of a known total", { downloadedBytes: 5_000_000, downloadBytes: 10_000_000 }, "50%"],
    ["no total yet", { downloadedBytes: 5_000_000, downloadBytes: 0 }, "Mengunduh…"],
  ])("shows a download with %s", async (_, bytes, shown) => {
    bridge.answer("preferences_get", () => ({ ...stored, transcriptionEngine: "localWhisper" }));
    bridge.answer("secret_status", () => []);
    bridge.answer("local_models_status", () => [{ model: "base", installed: false, cpuSupported: true, downloading: true, ...bytes }]);
    bridge.answer("cancel_local_model_download", () => null);
    const { TranscriptionPanel } = await import("./TranscriptionPanel");
    render(<TranscriptionPanel />);
    await act(settle);
    expect(screen.getByRole("status").textContent).toBe(shown);
    expect(screen.getByRole("combobox", { name: "Mesin" }).hasAttribute("disabled")).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Batal unduh" }));
    await act(settle);
    expect(bridge.calls.some((c) => c.command === "cancel_local_model_download")).toBe(true);
  });

  it("rounds the download percentage and caps it at 100", async () => {
    const { downloadPercent } = await import("./download");
    expect([downloadPercent(10, 3), downloadPercent(1, 3), downloadPercent(0, undefined)]).toEqual([100, 33, null]);
  });
});

describe("session presets", () => {
  it("saves the current configuration before the preset, and applies one without starting a session", async () => {
    const order: string[] = [];
    bridge.answer("preset_list", () => [{ id: "p1", name: "English interview", config: { profileId: "gone" } }]);
    bridge.answer("assistant_save", (args) => (order.push("assistant_save"), args.config));
    bridge.answer("preset_save", (args) => (order.push("preset_save"), args));
    bridge.answer("preset_apply", () => null);
    bridge.answer("assistant_get", () => ({ ...(bridge.calls.find((c) => c.command === "assistant_save")?.args.config as object), mode: "meeting" }));
    const { SessionPresets } = await import("./SessionPresets");
    render(<SessionPresets />);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "Simpan preset" }));
    const name = screen.getByRole("textbox", { name: "Nama preset" });
    expect(screen.getByRole("button", { name: /^(Simpan|Save)$/ }).hasAttribute("disabled")).toBe(true);
    fireEvent.change(name, { target: { value: "Panel round" } });
    fireEvent.submit(name.closest("form") as HTMLFormElement);
    await act(settle);
    expect(order).toEqual(["assistant_save", "preset_save"]);
    expect(bridge.calls.find((c) => c.command === "preset_save")?.args).toMatchObject({ name: "Panel round", id: expect.stringMatching(/^[0-9a-f-]{36}$/) });
    expect(screen.getByText("Preset tersimpan")).toBeTruthy();

    fireEvent.click(screen.getByRole("combobox", { name: "Preset sesi" }));
    fireEvent.click(screen.getByRole("option", { name: /^English interview \| Profil/ }));
    fireEvent.click(screen.getByRole("button", { name: "Gunakan" }));
    await act(settle);
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    expect(assistantConfig.getState().config.mode).toBe("meeting");
    expect(screen.getByText("Preset diterapkan | sesi belum dimulai")).toBeTruthy();

    act(() => bridge.emit("copilot-event", { type: "uiAction", payload: { action: "dataWiped" } }));
    fireEvent.click(screen.getByRole("combobox", { name: "Preset sesi" }));
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Pilih preset"]);
  });
});

describe("interview-plan picker", () => {
  const person = { id: "p1", name: "Rina", jobTitle: "Data engineer" };
  const planned = async () => {
    const { newInterviewPlan } = await import("../../foundation/stores/interviews");
    return [
      { ...newInterviewPlan("p1", "Data engineer"), id: "open", title: "Acme", sessionMode: "technical" as const, answerStyle: "direct" as const },
      { ...newInterviewPlan("p1"), id: "done", title: "Old", status: "completed" as const },
      { ...newInterviewPlan("p1"), id: "gone", title: "Dropped", status: "cancelled" as const },
    ];
  };
  beforeEach(() => {
    bridge.answer("profile_list", () => [person]);
    bridge.answer("company_list", () => []);
    bridge.answer("assistant_save", (args) => args.config);
    bridge.answer("teleprompter_select", () => null);
  });
  const mount = async (compact = true) => {
    const plans = await planned();
    bridge.answer("interview_list", () => plans);
    const { InterviewPlanPicker } = await import("./InterviewPlanPicker");
    render(<InterviewPlanPicker compact={compact} />);
    await act(settle);
  };
  const options = () => {
    fireEvent.click(screen.getByRole("combobox", { name: "Rencana interview aktif" }));
    return screen.getAllByRole("option").map((o) => o.textContent);
  };
  const configSaves = () => bridge.calls.filter((c) => c.command === "assistant_save").map((c) => c.args.config as Record<string, unknown>);

  it("offers open plans and the active one, applies a plan's set-up, and clears it with no plan", async () => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, interviewPlanId: "done" } });
    await mount();
    expect(options()).toEqual(["Tanpa rencana", "Acme | Rina", "Old | Rina"]);
    pick("Rencana interview aktif", "open");
    await act(settle);
    expect(configSaves().at(-1)).toMatchObject({ interviewPlanId: "open", mode: "technical", profileId: "p1", answerStyle: "direct" });
    pick("Rencana interview aktif", "");
    await act(settle);
    expect(configSaves().at(-1)).toMatchObject({ interviewPlanId: null, mode: "technical" });
  });

  it("refuses a closed plan with its text, and saves nothing", async () => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, interviewPlanId: "done" } });
    await mount();
    pick("Rencana interview aktif", "done");
    await act(settle);
    expect(screen.getByRole("alert").textContent).toBe("Change the plan's status before using it again.");
    expect(configSaves()).toEqual([]);
  });

  it("waits for the session to end before a plan can change it", async () => {
    const { liveSession } = await import("../../foundation/stores/live-session");
    liveSession.setState({ state: "Listening" });
    await mount();
    expect(screen.getByText("Selesaikan sesi sebelum mengganti rencana.")).toBeTruthy();
    expect((screen.getByRole("combobox", { name: "Rencana interview aktif" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("starts a scheduled draft for the active profile on the Agenda tab", async () => {
    const { assistantConfig } = await import("../../foundation/stores/assistant-config");
    assistantConfig.setState({ config: { ...assistantConfig.getState().config, profileId: "p1", interviewPlanId: "open" } });
    await mount(false);
    expect(screen.getByText("Data engineer | Not scheduled")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Jadwalkan" }));
    const { interviews } = await import("../../foundation/stores/interviews");
    const { uiPreferences } = await import("../../foundation/stores/ui-preferences");
    const draft = interviews.getState().planDrafts[interviews.getState().editingPlanId ?? ""]?.value;
    expect(draft).toMatchObject({ profileId: "p1", position: "Data engineer", status: "scheduled" });
    expect(uiPreferences.getState().activeSettingsTab).toBe("interviews");
  });
});
