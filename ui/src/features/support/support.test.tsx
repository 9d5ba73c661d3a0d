import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { freshPage } from "../../test/fresh-page";
import { scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import { validContact, validSubject } from "./contact";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("new-ticket rules", () => {
  it.each([
    ["", true],
    ["rina@example.com", true],
    ["+62 812 3456 7890", true],
    ["(021) 555-1234", true],
    ["1234", false],
    ["+62 812 3456 7890 1234", false],
    ["rina@example", false],
    ["rina @example.com", false],
    ["a@b.c" + "d".repeat(155), true],
    ["a@b.c" + "d".repeat(156), false],
    ["é@b.c" + "d".repeat(155), false],
  ])("contact %j valid: %s", (contact, valid) => {
    expect(validContact(contact)).toBe(valid);
  });

  it.each([
    ["ab", false],
    ["  ab  ", false],
    ["abc", true],
    ["字".repeat(120), true],
    ["😀".repeat(120), true],
    ["😀".repeat(121), false],
  ])("subject %j valid: %s", (subject, valid) => {
    expect(validSubject(subject)).toBe(valid);
  });
});

const signedIn = { configured: true, signedIn: true, email: "rina@example.com", verificationEmail: null, retryAfterSeconds: 0 };
const ticket = (over: Record<string, unknown> = {}) => ({
  id: "0c9d8e7f-1001-4a5b-8c6d-7e8f9a0b1c2d", number: "CS-1001", subject: "<b>Login</b>", category: "app", status: "waiting",
  contact: null, createdAt: "2026-12-27T09:30:10.000Z", updatedAt: "2026-12-27T09:30:10.000Z", queuePosition: 0, unread: 0, revision: 1, ...over,
});
const detail = (over: Record<string, unknown> = {}) => ({
  ticket: ticket(over),
  messages: [{ id: "m1", author: "admin", body: "<img src=x onerror=alert(1)>", createdAt: "2026-12-27T09:30:10.000Z", event: null }],
});

describe("support tab", () => {
  let bridge: ScriptedBridge;
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    bridge.answer("account_status", () => signedIn);
    bridge.answer("support_list", () => []);
    const { loadAccount } = await import("../../foundation/stores/account");
    await loadAccount();
  });

  async function renderTab() {
    const { SupportTab } = await import("./SupportTab");
    render(<SupportTab />);
    await act(settle);
  }

  function fill(subject: string, body: string) {
    fireEvent.change(screen.getByLabelText("Title"), { target: { value: subject } });
    fireEvent.change(screen.getByLabelText("Message"), { target: { value: body } });
  }

  it("a failed create keeps its request id; success and a new ticket make new ones", async () => {
    await renderTab();
    fireEvent.click(screen.getByRole("button", { name: "New ticket" }));
    fill("Tidak bisa masuk", "Halo");
    let fail = true;
    bridge.answer("support_create", () => (fail ? Promise.reject({ code: "Network", messageId: "error.account.Network" }) : detail()));
    bridge.answer("support_detail", () => detail());
    const send = () => screen.getByRole("button", { name: "Send ticket" });
    fireEvent.click(send());
    await act(settle);
    fireEvent.click(send());
    await act(settle);
    fail = false;
    fireEvent.click(send());
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "New ticket" }));
    fill("Lagi", "Halo lagi");
    fireEvent.click(send());
    await act(settle);
    const ids = bridge.calls.filter((c) => c.command === "support_create").map((c) => (c.args.input as { requestId: string }).requestId);
    expect(ids).toHaveLength(4);
    expect(ids[0]).toBe(ids[1]);
    expect(ids[1]).toBe(ids[2]);
    expect(ids[3]).not.toBe(ids[2]);
  });

  it("a contact needs its consent box, and outside markup stays text", async () => {
    await renderTab();
    fireEvent.click(screen.getByRole("button", { name: "New ticket" }));
    fill("Tidak bisa masuk", "Halo");
    const send = screen.getByRole("button", { name: "Send ticket" }) as HTMLButtonElement;
    expect(send.disabled).toBe(false);
    fireEvent.change(screen.getByLabelText("Contact email or phone (optional)"), { target: { value: "1234" } });
    expect(screen.getByText("Enter a valid email or phone number.")).toBeTruthy();
    fireEvent.change(screen.getByLabelText("Contact email or phone (optional)"), { target: { value: "+62 812 3456 7890" } });
    expect(send.disabled).toBe(true);
    fireEvent.click(screen.getByLabelText("I agree to be contacted here about this ticket."));
    expect(send.disabled).toBe(false);

    bridge.answer("support_list", () => [ticket()]);
    bridge.answer("support_detail", () => detail());
    const { loadSupport } = await import("./support-store");
    await act(() => loadSupport("rina@example.com"));
    fireEvent.click(screen.getByRole("button", { name: /CS-1001/ }));
    await act(settle);
    expect(screen.getByText("<img src=x onerror=alert(1)>")).toBeTruthy();
    expect(screen.getAllByText("<b>Login</b>").length).toBeGreaterThan(0);
    expect(document.querySelector("img[src=x]")).toBeNull();
    expect(screen.getByText("Parlune CS")).toBeTruthy();
    expect(screen.getByText(/Queue position/).textContent).toContain("#0");
  });

  it("a closed ticket has no reply form", async () => {
    bridge.answer("support_list", () => [ticket({ status: "resolved", queuePosition: null })]);
    bridge.answer("support_detail", () => detail({ status: "resolved", queuePosition: null }));
    const { loadSupport } = await import("./support-store");
    await loadSupport("rina@example.com");
    await renderTab();
    fireEvent.click(screen.getByRole("button", { name: /CS-1001/ }));
    await act(settle);
    expect(screen.getByText("Complete", { selector: ".status-pill" })).toBeTruthy();
    expect(screen.queryByLabelText("Your reply")).toBeNull();
  });
});

describe("support notifier", () => {
  it("polls every 30 s while a ticket is open and marks a new reply", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval"] });
    const bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    bridge.answer("account_status", () => signedIn);
    let unread = 0;
    bridge.answer("support_list", () => [ticket({ unread })]);
    const { loadAccount } = await import("../../foundation/stores/account");
    await loadAccount();
    const { SupportNotifier } = await import("./SupportNotifier");
    render(<SupportNotifier />);
    await act(settle);
    const lists = () => bridge.calls.filter((c) => c.command === "support_list").length;
    expect(lists()).toBe(1);
    expect(screen.getByRole("button", { name: "Support" })).toBeTruthy();
    unread = 1;
    await act(async () => { vi.advanceTimersByTime(30_000); await settle(); });
    expect(lists()).toBe(2);
    expect(screen.getByRole("button", { name: "Contact support, new reply" })).toBeTruthy();
    const { inbox } = await import("../inbox/inbox");
    expect(inbox.getState().items.map((i) => i.id)).toContain("support:0c9d8e7f-1001-4a5b-8c6d-7e8f9a0b1c2d:2026-12-27T09:30:10.000Z");
  });
});

describe("account picture", () => {
  it.each([
    ["data:image/png;base64,iVBO", true],
    ["data:image/jpeg;base64,/9j/", true],
    ["data:image/webp;base64,UklG", true],
    ["data:image/svg+xml;base64,PHN2", false],
    ["https://lh3.googleusercontent.com/a/photo", false],
    ["javascript:alert(1)", false],
    [null, false],
  ])("%j is used as the picture: %s", async (value, used) => {
    const { isPictureDataUrl } = await import("../../pages/settings/account/AccountMenu");
    expect(isPictureDataUrl(value)).toBe(used);
  });
});

describe("community links", () => {
  it("offers a button only for each link the core kept, and opens through the core", async () => {
    const bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    (await import("../../pages/dictionary")).installPageTexts();
    bridge.answer("social_links", () => ({ discord: "https://discord.gg/parlune", whatsapp: "", telegram: "https://t.me/parlune" }));
    bridge.answer("social_open", () => Promise.reject({ code: "SocialBrowser", messageId: "error.account.SocialBrowser" }));
    const { CommunityLinks } = await import("./CommunityLinks");
    render(<CommunityLinks collapsed={false} />);
    await act(settle);
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("aria-label"))).toEqual(["Discord", "Telegram"]);
    expect(document.querySelector("a[href]")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Telegram" }));
    await act(settle);
    expect(bridge.calls.find((c) => c.command === "social_open")?.args).toEqual({ service: "telegram" });
    expect(screen.getByRole("alert").textContent).toContain("The browser could not be opened for this link.");
  });
});
