import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { UpdateStatus } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

const status = (patch: Partial<UpdateStatus> = {}): UpdateStatus => ({
  currentVersion: "0.2.51", availableVersion: null, notes: "", phase: "idle", progress: 0, message: null, ...patch,
});
const available = status({ availableVersion: "0.2.52", notes: "Perbaikan <b>kecil</b>.", phase: "available" });

let bridge: ScriptedBridge;
async function page(answers: Record<string, (args: Record<string, unknown>) => unknown> = {}, storage: Record<string, string> = {}) {
  bridge = scriptedBridge();
  bridge.answer("updates_status", () => status());
  bridge.answer("updates_claim_notice", () => false);
  bridge.answer("updates_dismiss_notice", () => null);
  for (const [name, answer] of Object.entries(answers)) bridge.answer(name, answer);
  await freshPage(bridge, storage);
  return {
    store: await import("./update-store"),
    live: await import("../../foundation/stores/live-session"),
    UpdateDialog: (await import("./UpdateDialog")).UpdateDialog,
    UpdateButton: (await import("./UpdateButton")).UpdateButton,
  };
}
const sent = (command: string) => bridge.calls.filter((c) => c.command === command).length;

afterEach(cleanup);

describe("the update store", () => {
  it("keeps an event that arrives before the first status answer", async () => {
    const late = deferred<UpdateStatus>();
    const { store } = await page({ updates_status: () => late.promise });
    const started = store.startUpdates();
    await settle();
    bridge.emit("parlune-update", status({ phase: "checking" }));
    late.resolve(status({ phase: "idle" }));
    await started;
    expect(store.updates.getState().status?.phase).toBe("checking");
  });

  it("opens with a check only without a status or in idle or error", async () => {
    for (const [phase, checks] of [["idle", 1], ["error", 1], ["current", 0], ["available", 0]] as const) {
      const { store } = await page({ updates_check: () => status({ phase: "current" }) });
      if (phase !== "idle") store.updates.setState({ status: status({ phase }) });
      store.openUpdateDialog();
      await settle();
      expect(sent("updates_check"), phase).toBe(checks);
      expect(sent("updates_dismiss_notice"), phase).toBe(1);
      expect(store.updates.getState().noticeSuppressed).toBe(true);
    }
  });

  it("gives the notification entry only while offered, waiting or downloading", async () => {
    const { store } = await page();
    expect(store.updateNotice(available, 5)).toEqual({ id: "update:0.2.52", kind: "update", reference: "0.2.52", at: 5 });
    for (const phase of ["waiting", "downloading"] as const) expect(store.updateNotice({ ...available, phase })).not.toBeNull();
    for (const phase of ["current", "error", "installing", "checking"] as const) expect(store.updateNotice({ ...available, phase })).toBeNull();
    expect(store.updateNotice(status({ phase: "available" }))).toBeNull();
  });

  it("sends nothing outside the desktop program", async () => {
    await freshPage(null);
    const store = await import("./update-store");
    await store.startUpdates();
    store.openUpdateDialog();
    await store.maybeShowNotice();
    expect(store.updates.getState().open).toBe(true);
    const { UpdateDialog } = await import("./UpdateDialog");
    render(<UpdateDialog />);
    expect(screen.getByText("Pembaruan tersedia melalui aplikasi desktop.")).toBeTruthy();
    expect((screen.getByText("Periksa lagi") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText("0.2.51")).toBeTruthy();  // the page's own version without a status
  });
});

describe("the update dialog", () => {
  it("opens by itself once the core allows it, only while no session runs or finishes", async () => {
    let claims = 0;
    const { live, store, UpdateDialog } = await page({ updates_claim_notice: () => ++claims === 1 });
    live.liveSession.setState({ state: "Listening" });
    render(<UpdateDialog />);
    await act(async () => bridge.emit("parlune-update", available));
    expect(sent("updates_claim_notice")).toBe(0);
    await act(async () => live.liveSession.setState({ state: "Stopped", metrics: { finalizing: true } as never }));
    expect(sent("updates_claim_notice")).toBe(0);
    await act(async () => live.liveSession.setState({ metrics: { finalizing: false } as never }));
    await act(settle);
    expect(store.updates.getState().open).toBe(true);
    expect(screen.getByRole("dialog")).toBeTruthy();
    // The notes show as text, never as markup.
    expect(screen.getByText("Perbaikan <b>kecil</b>.")).toBeTruthy();
    fireEvent.click(screen.getByLabelText("Tutup pembaruan"));
    expect(store.updates.getState()).toMatchObject({ open: false, noticeSuppressed: true });
    await act(async () => bridge.emit("parlune-update", { ...available, notes: "again" }));
    expect(store.updates.getState().open).toBe(false);
    expect(sent("updates_claim_notice")).toBe(1);
  });

  it.each([
    { name: "no session", session: "Stopped", finalizing: false, label: "Perbarui sekarang", disabled: false },
    { name: "a running session", session: "Listening", finalizing: false, label: "Perbarui setelah sesi", disabled: false },
    { name: "a finishing session", session: "Stopped", finalizing: true, label: "Menunggu sesi selesai", disabled: true },
  ])("labels the install button for $name", async ({ session, finalizing, label, disabled }) => {
    const { live, store, UpdateDialog } = await page();
    live.liveSession.setState({ state: session as never, metrics: { finalizing } as never });
    store.updates.setState({ status: available, open: true, noticeSuppressed: true });
    render(<UpdateDialog />);
    const button = screen.getAllByRole("button").find((b) => b.textContent === label) as HTMLButtonElement;
    expect(button).toBeTruthy();
    expect(button.disabled).toBe(disabled);
  });

  it("shows a failed install's error and the progress, the core's message as it stands", async () => {
    const { store, UpdateDialog } = await page({
      updates_install: () => Promise.reject({ code: "Validation", messageId: "error.internal", details: "Periksa pembaruan terlebih dahulu." }),
    }, { mirtoai_locale: "id-ID" });
    store.updates.setState({ status: available, open: true, noticeSuppressed: true });
    render(<UpdateDialog />);
    await act(async () => fireEvent.click(screen.getByText("Perbarui sekarang")));
    await act(settle);
    expect(screen.getByRole("alert").textContent).toBe("Periksa pembaruan terlebih dahulu.");
    await act(async () => bridge.emit("parlune-update", { ...available, phase: "downloading", progress: 42, message: "Pesan <i>inti</i>" }));
    expect(screen.getByRole("heading").textContent).toBe("Mengunduh pembaruan | 42%");
    expect((screen.getByLabelText("Kemajuan pembaruan") as HTMLProgressElement).value).toBe(42);
    expect(screen.getByText("Pesan <i>inti</i>")).toBeTruthy();
    expect(screen.getByText("Batalkan")).toBeTruthy();
    expect(screen.getByRole("alert")).toBeTruthy();  // an event does not clear it; the next action does
  });

  it("shows the core's offline message and refusal on an English page in English", async () => {
    const { store, UpdateDialog } = await page({
      updates_install: () => Promise.reject({ code: "Validation", messageId: "error.internal", details: "Periksa pembaruan terlebih dahulu." }),
    }, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    const offline = "Tidak dapat memeriksa pembaruan. Coba lagi saat terhubung ke internet.";
    store.updates.setState({ status: { ...available, phase: "error", message: offline }, open: true, noticeSuppressed: true });
    render(<UpdateDialog />);
    expect(screen.getByText("Could not check for updates. Try again when you are connected to the internet.")).toBeTruthy();
    await act(async () => fireEvent.click(screen.getByText("Update now")));
    await act(settle);
    expect(screen.getByRole("alert").textContent).toBe("Check for updates first.");
  });

  it("puts a badge and the version in the button while a version is offered", async () => {
    const { store, UpdateButton } = await page();
    render(<UpdateButton />);
    expect(screen.getByRole("button").title).toBe("Pembaruan aplikasi");
    expect(screen.queryByText("Versi baru tersedia")).toBeNull();
    await act(async () => store.updates.setState({ status: available }));
    expect(screen.getByRole("button").title).toBe("Parlune 0.2.52 tersedia");
    expect(screen.getByText("Versi baru tersedia")).toBeTruthy();
    await act(async () => store.updates.setState({ status: { ...available, phase: "current" } }));
    expect(screen.queryByText("Versi baru tersedia")).toBeNull();
  });
});
