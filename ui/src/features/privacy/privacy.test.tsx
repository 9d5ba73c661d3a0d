import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";

afterEach(cleanup);

const consent = (accepted: boolean, sharing = false, sharedCount = 0) => ({ version: "2026-11-03", accepted, sharing, sharedCount, sharingSince: sharing ? "t" : null });
const status = (email: string | null) => ({ configured: true, signedIn: email !== null, email, verificationEmail: null, retryAfterSeconds: 0 });

let bridge: ScriptedBridge;
beforeEach(async () => {
  bridge = scriptedBridge("settings");
  await freshPage(bridge, { mirtoai_locale: "en-US" });
  (await import("../../pages/dictionary")).installPageTexts();
});

describe("privacy store", () => {
  it("keeps only the newest answer, empties at once for a new account, and reloads only after a saved share", async () => {
    const { privacy, loadPrivacy, savePrivacy } = await import("./privacy-store");
    const first = deferred<unknown>();
    const second = deferred<unknown>();
    const answers = [first.promise, second.promise];
    bridge.answer("privacy_save", () => answers.shift());
    const a = savePrivacy(true);
    const b = savePrivacy(false);
    second.resolve(consent(true, false));
    first.resolve(consent(true, true));
    await act(async () => { await Promise.all([a, b]); });
    expect(privacy.getState().value?.sharing).toBe(false);
    expect(bridge.calls.filter((c) => c.command === "privacy_save").map((c) => c.args)).toEqual([
      { version: "2026-11-03", locale: "en-US", sharing: true },
      { version: "2026-11-03", locale: "en-US", sharing: false },
    ]);

    const held = deferred<unknown>();
    bridge.answer("privacy_get", () => held.promise);
    const load = loadPrivacy("other@example.com");
    expect(privacy.getState()).toMatchObject({ key: "other@example.com", value: null, loading: true });
    held.resolve(consent(false));
    await act(() => load);

    bridge.answer("privacy_get", () => consent(true));
    const gets = () => bridge.calls.filter((c) => c.command === "privacy_get").length;
    const before = gets();
    await act(async () => { bridge.emit("community-share-finished", { sessionId: "s", saved: false, failed: true }); await settle(); });
    expect(privacy.getState().shareResult).toEqual({ sessionId: "s", saved: false, failed: true });
    expect(gets()).toBe(before);
    await act(async () => { bridge.emit("community-share-finished", { sessionId: "s", saved: true, failed: false }); await settle(); });
    expect(gets()).toBe(before + 1);
  });
});

describe("consent gate", () => {
  const cases = [
    { what: "signed out", key: "", state: { key: "", value: null, loading: false }, shows: "page" },
    { what: "another account's record", key: "b", state: { key: "a", value: consent(true), loading: false }, shows: "wait" },
    { what: "loading the first record", key: "a", state: { key: "a", value: null, loading: true }, shows: "wait" },
    { what: "accepted", key: "a", state: { key: "a", value: consent(true), loading: false }, shows: "page" },
    { what: "not accepted", key: "a", state: { key: "a", value: consent(false), loading: false }, shows: "consent" },
    { what: "load failed", key: "a", state: { key: "a", value: null, loading: false }, shows: "consent" },
  ] as const;
  it.each(cases)("$what: $shows", async ({ key, state, shows }) => {
    const { gateShows } = await import("./ConsentGate");
    expect(gateShows(key, state)).toBe(shows);
  });

  async function showGate(email: string | null, record = consent(false)) {
    bridge.answer("account_status", () => status(email));
    bridge.answer("privacy_get", () => record);
    bridge.answer("privacy_save", (args) => consent(true, args.sharing === true));
    bridge.answer("account_logout", () => true);
    bridge.answer("app_exit", () => null);
    const { loadAccount } = await import("../../foundation/stores/account");
    await loadAccount();
    const { ConsentGate } = await import("./ConsentGate");
    render(<ConsentGate><p>the page</p></ConsentGate>);
    await act(settle);
  }

  it("holds the page until both boxes' choice is saved, then shows it", async () => {
    await showGate("rina@example.com");
    expect(screen.queryByText("the page")).toBeNull();
    const proceed = screen.getByRole("button", { name: "Continue" }) as HTMLButtonElement;
    expect(proceed.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("I agree to the Terms of Use and acknowledge that I have read the Privacy Policy."));
    fireEvent.click(screen.getByText("I allow my interview transcripts to be used to build Parlune’s interview question library."));
    expect(proceed.disabled).toBe(false);
    fireEvent.click(proceed);
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "privacy_save")?.args).toMatchObject({ sharing: true });
    expect(screen.getByText("the page")).toBeTruthy();
  });

  it.each([
    { email: "rina@example.com", button: "Sign out", command: "account_logout" },
  ])("the secondary button signed in reads $button and sends $command", async ({ email, button, command }) => {
    await showGate(email);
    fireEvent.click(screen.getByRole("button", { name: button }));
    await act(settle);
    expect(bridge.calls.some((c) => c.command === command)).toBe(true);
  });

  it("embedded, the secondary button returns, and signed out there is no sharing box", async () => {
    bridge.answer("account_status", () => status(null));
    bridge.answer("privacy_get", () => consent(false));
    const { loadPrivacy } = await import("./privacy-store");
    await loadPrivacy("");
    const { ConsentScreen } = await import("./ConsentScreen");
    let returned = false;
    render(<ConsentScreen onComplete={() => { returned = true; }} />);
    await act(settle);
    expect(screen.queryByText("I allow my interview transcripts to be used to build Parlune’s interview question library.")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(returned).toBe(true);
    cleanup();
    render(<ConsentScreen />);
    fireEvent.click(screen.getByRole("button", { name: "Quit application" }));
    await act(settle);
    expect(bridge.calls.some((c) => c.command === "app_exit")).toBe(true);
  });
});

describe("privacy panel", () => {
  it("turns sharing on only through its confirmation, off at once, and cannot delete nothing", async () => {
    bridge.answer("account_status", () => status("rina@example.com"));
    bridge.answer("privacy_get", () => consent(true, false, 0));
    bridge.answer("privacy_save", (args) => consent(true, args.sharing === true, 0));
    const { loadAccount } = await import("../../foundation/stores/account");
    await loadAccount();
    const { PrivacyPanel } = await import("./PrivacyPanel");
    render(<PrivacyPanel />);
    await act(settle);
    expect((screen.getByRole("button", { name: "Delete submissions" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("switch", { name: "Share interview transcripts" }));
    expect(bridge.calls.some((c) => c.command === "privacy_save")).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Agree and enable" }));
    await act(settle);
    expect((screen.getByRole("switch", { name: "Share interview transcripts" }) as HTMLInputElement).checked).toBe(true);
    fireEvent.click(screen.getByRole("switch", { name: "Share interview transcripts" }));
    await act(settle);
    expect(bridge.calls.filter((c) => c.command === "privacy_save").map((c) => c.args.sharing)).toEqual([true, false]);
  });
});
