import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const signedOut = { configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 };
const pending = { ...signedOut, verificationEmail: "rina@example.com", retryAfterSeconds: 60 };
const signedIn = { ...signedOut, signedIn: true, email: "rina@example.com" };

describe("account screen", () => {
  let bridge: ScriptedBridge;
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../dictionary")).installPageTexts();
  });

  async function renderScreen(status: unknown = signedOut, embedded = false) {
    bridge.answer("account_status", () => status);
    const { AccountScreen } = await import("./AccountScreen");
    render(<AccountScreen embedded={embedded} />);
    await act(settle);
  }

  it("shows the three panels: unavailable, the sign-in card, the identity", async () => {
    await renderScreen({ ...signedOut, configured: false });
    expect(screen.getByText("Account unavailable")).toBeTruthy();
    expect(screen.queryByText("Continue with Google")).toBeNull();
    bridge.answer("account_status", () => signedOut);
    fireEvent.click(screen.getByRole("button", { name: "Check again" }));
    await act(settle);
    expect(screen.getByText("Sign in to Parlune")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Sign up" }));
    expect(screen.getByText("Create your Parlune account")).toBeTruthy();
    bridge.answer("account_status", () => signedIn);
    const { loadAccount } = await import("../../../foundation/stores/account");
    await act(() => loadAccount());
    expect(screen.getByText("VERIFIED ACCOUNT")).toBeTruthy();
    expect(screen.getByText("rina@example.com")).toBeTruthy();
  });

  it("sends a code with the register flag and counts the resend down from 60 to 0", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    await renderScreen();
    fireEvent.click(screen.getByRole("button", { name: "Use email instead" }));
    fireEvent.click(screen.getByRole("button", { name: "Sign up" }));
    fireEvent.change(screen.getByLabelText("Email"), { target: { value: "rina@example.com" } });
    bridge.answer("account_email", () => pending);
    fireEvent.click(screen.getByRole("button", { name: "Send code" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "account_email")?.args).toEqual({ email: "rina@example.com", createAccount: true });
    expect(screen.getByText("If the email can be used, a verification code will be sent. Check your inbox or spam folder.")).toBeTruthy();
    const send = () => screen.getByRole("button", { name: /^\d+s$|Send code/ }) as HTMLButtonElement;
    expect(send().textContent).toBe("60s");
    expect(send().disabled).toBe(true);
    act(() => vi.advanceTimersByTime(59_000));
    expect(send().textContent).toBe("1s");
    act(() => vi.advanceTimersByTime(1_000));
    expect(send().textContent).toBe("Send code");
    expect(send().disabled).toBe(false);
    expect(screen.getByText("rina@example.com").tagName).toBe("STRONG");
    bridge.answer("account_verify", () => signedIn);
    fireEvent.click(screen.getByRole("button", { name: "Enter code" }));
    await act(settle);
    expect(screen.getByText("E-mail verified.")).toBeTruthy();
  });

  it("waits for the browser during a Google sign-in and offers to cancel it", async () => {
    await renderScreen();
    const google = deferred();
    bridge.answer("account_google", () => google.promise);
    bridge.answer("account_google_cancel", () => null);
    fireEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    expect(screen.getByText("Waiting for browser…")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Cancel sign-in" }));
    expect(bridge.calls.some((c) => c.command === "account_google_cancel")).toBe(true);
    google.reject({ code: "GoogleCancelled", messageId: "error.account.GoogleCancelled" });
    await act(settle);
    expect(screen.getByText("Continue with Google")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toContain("Google sign-in was cancelled. You can try again.");
  });

  it("only the later of two quick actions changes the screen; a rejection shows the sign-in card", async () => {
    await renderScreen(signedIn);
    const first = deferred();
    bridge.answer("account_status", () => first.promise);
    const { loadAccount } = await import("../../../foundation/stores/account");
    const slow = loadAccount();
    bridge.answer("account_status", () => Promise.reject({ code: "Rejected", messageId: "error.account.Rejected" }));
    await act(() => loadAccount());
    first.resolve(signedIn);
    await act(() => slow);
    expect(screen.getByText("Sign in to Parlune")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toContain("The code or session is invalid or expired. Request a new code.");
    bridge.answer("account_logout", () => false);
    fireEvent.click(screen.getByRole("button", { name: "Clear device session" }));
    await act(settle);
    expect(screen.getByText("The session on this device was removed. Revoking it on the server is not confirmed yet.")).toBeTruthy();
  });

  it("disables the access switch while a live session runs", async () => {
    await renderScreen(signedIn);
    const { liveSession } = await import("../../../foundation/stores/live-session");
    const access = screen.getByRole("button", { name: "Parlune account" }) as HTMLButtonElement;
    expect(access.disabled).toBe(false);
    act(() => liveSession.setState({ state: "Listening" }));
    expect(access.disabled).toBe(true);
  });
});

describe("account menu", () => {
  let bridge: ScriptedBridge;
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../dictionary")).installPageTexts();
    bridge.answer("account_status", () => signedIn);
    const { loadAccount } = await import("../../../foundation/stores/account");
    await loadAccount();
  });

  it("falls back to the brand image and signs out in two steps while a session runs", async () => {
    bridge.answer("account_avatar", () => Promise.reject({ code: "Network", messageId: "error.account.Network" }));
    const { AccountMenu } = await import("./AccountMenu");
    const { liveSession } = await import("../../../foundation/stores/live-session");
    liveSession.setState({ state: "Listening" });
    render(<AccountMenu />);
    await act(settle);
    const button = screen.getByRole("button", { name: "rina@example.com" });
    expect(button.querySelector("img")?.getAttribute("src")).toBe("/brand/parlune.svg");
    fireEvent.click(button);
    fireEvent.click(screen.getByRole("menuitem", { name: "Sign out" }));
    expect(screen.getByText("Your session will end before signing out.")).toBeTruthy();
    expect(bridge.calls.some((c) => c.command === "account_logout")).toBe(false);
    bridge.answer("stop_session", () => null);
    bridge.answer("account_logout", () => true);
    fireEvent.click(screen.getByRole("menuitem", { name: "End session & sign out" }));
    await act(settle);
    const order = bridge.calls.map((c) => c.command).filter((c) => c === "stop_session" || c === "account_logout");
    expect(order).toEqual(["stop_session", "account_logout"]);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("shows the picture of the signed-in address", async () => {
    bridge.answer("account_avatar", () => "data:image/png;base64,AAAA");
    const { AccountMenu } = await import("./AccountMenu");
    render(<AccountMenu />);
    await act(settle);
    expect(screen.getByRole("button", { name: "rina@example.com" }).querySelector("img")?.getAttribute("src")).toBe(
      "data:image/png;base64,AAAA",
    );
  });
});
