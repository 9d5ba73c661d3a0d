import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";
import { correctedAfterAnswers, reviewable, type Details, type HistoryEntry, type MessageRecord } from "./session-data";

afterEach(cleanup);

const session = (id: string, endedAt: number | null = 2_000_000) =>
  ({ id, profileId: "p", title: "Session " + id, startedAt: 1_000_000, endedAt, interrupted: false, saveTranscript: true });
const entry = (id: string, mode: string | null): HistoryEntry => ({ session: session(id), profileName: "Ana", companyName: "", mode, bookmarkCount: 0 });
const message = (id: number, role: string, createdAt = 1): MessageRecord =>
  ({ id, role, content: role + " text", turnSeq: id, createdAt, sttMs: null, ttftMs: null, totalMs: null, model: null });
const details = (corrections: Array<[number, number]> = []): Details =>
  ({ sessionId: "s", bookmarkedMessageIds: [], corrections: corrections.map(([messageId, updatedAt]) => ({ messageId, originalText: "x", revision: 1, updatedAt })), items: [], answerSources: [] });

describe("what a session shows", () => {
  it.each([
    ["interview", true], ["technical", true], ["meeting", false], [null, false],
  ])("offers the profile review for mode %s: %s", (mode, offered) => {
    expect(reviewable(entry("s", mode), [message(1, "candidate")])).toBe(offered);
  });

  it("offers no review before the end or without the user's speech", () => {
    expect(reviewable({ ...entry("s", "interview"), session: session("s", null) }, [message(1, "candidate")])).toBe(false);
    expect(reviewable(entry("s", "interview"), [message(1, "interviewer")])).toBe(false);
  });

  it.each([
    ["no correction", [], [message(1, "assistant", 50)], false],
    ["a correction after the last answer", [[1, 60]], [message(1, "assistant", 50)], true],
    ["an answer after the correction", [[1, 40]], [message(1, "assistant", 50)], false],
    ["a correction and no answer", [[1, 40]], [message(1, "interviewer", 50)], true],
  ] as const)("%s: stale note %s", (_, corrections, messages, stale) => {
    expect(correctedAfterAnswers(messages, details(corrections.map(([a, b]) => [a, b])))).toBe(stale);
  });
});

describe("the history tab", () => {
  let bridge: ScriptedBridge;
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    const { installPageTexts } = await import("../../dictionary");
    installPageTexts();
    bridge.answer("profile_list", () => [{ id: "p", name: "Ana", jobTitle: "Engineer" }]);
    bridge.answer("interview_list", () => []);
    bridge.answer("company_list", () => [{ id: "c", name: "Acme" }]);
    bridge.answer("session_messages", () => [message(1, "interviewer"), message(2, "candidate")]);
    bridge.answer("session_details", () => details());
    bridge.answer("profile_review_list", () => []);
  });
  const searches = () => bridge.calls.filter((c) => c.command === "history_search").map((c) => c.args.query);

  async function show(entries: HistoryEntry[]) {
    bridge.answer("history_search", () => entries);
    const { HistoryTab } = await import("./HistoryTab");
    const view = render(<HistoryTab />);
    await waitFor(() => expect(screen.getAllByText("Session " + entries[0].session.id).length).toBeGreaterThan(0));
    await act(settle);
    return view;
  }

  it("searches with every filter, each reset to the first page", async () => {
    await show([entry("s", "interview")]);
    expect(searches().at(-1)).toEqual({ text: "", profileId: null, companyId: null, mode: null, bookmarkedOnly: false, offset: 0 });
    await waitFor(() => expect(screen.getByRole("option", { name: "Acme" })).toBeTruthy());
    fireEvent.change(screen.getByLabelText("Filter by company"), { target: { value: "c" } });
    fireEvent.change(screen.getByLabelText("Filter by workflow"), { target: { value: "meeting" } });
    fireEvent.change(screen.getByLabelText("Filter by profile"), { target: { value: "p" } });
    await waitFor(() => expect(searches().at(-1)).toEqual({ text: "", profileId: "p", companyId: "c", mode: "meeting", bookmarkedOnly: false, offset: 0 }));
    expect(screen.queryByRole("option", { name: "Teleprompter" })).toBeNull();
  });

  it("with no session of the active profile shows the empty history; only a filter the user set makes it no matches", async () => {
    const config = await import("../../../foundation/stores/assistant-config");
    config.assistantConfig.setState({ config: { ...config.assistantConfig.getState().config, profileId: "p" } });
    bridge.answer("history_search", () => []);
    const { HistoryTab } = await import("./HistoryTab");
    render(<HistoryTab />);
    await screen.findByText("No sessions yet. Finished sessions appear here.");
    expect(searches().at(-1)).toMatchObject({ profileId: "p" });
    await screen.findByRole("option", { name: "Acme" });
    fireEvent.change(screen.getByLabelText("Filter by company"), { target: { value: "c" } });
    await screen.findByText("No matches.");
  });

  it("asks for the chosen purpose of a session without a mode, cancels it, and cancels when the tab goes", async () => {
    const view = await show([entry("s", null)]);
    fireEvent.click(screen.getByRole("button", { name: "Meeting notes" }));
    const running = deferred();
    bridge.answer("history_regenerate", () => running.promise);
    bridge.answer("history_cancel", () => null);
    fireEvent.click(screen.getByRole("button", { name: "Update summary" }));
    expect(bridge.calls.find((c) => c.command === "history_regenerate")?.args).toEqual({ sessionId: "s", purpose: "meeting" });
    expect(screen.getByRole("status").textContent).toBe("AI is updating results from the saved transcript…");
    expect((screen.getByRole("button", { name: /Delete session/ }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(bridge.calls.filter((c) => c.command === "history_cancel")).toHaveLength(1);
    view.unmount();
    expect(bridge.calls.filter((c) => c.command === "history_cancel")).toHaveLength(2);
    running.reject({ code: "Validation", messageId: "error.internal", details: "Pembaruan dibatalkan." });
    await act(settle);
  });

  it("updates with the stored mode and shows a refusal above the list", async () => {
    await show([entry("s", "interview")]);
    bridge.answer("history_regenerate", () => Promise.reject({ code: "Validation", messageId: "error.internal", details: "Pembaruan jawaban lain masih berjalan." }));
    expect(screen.queryByRole("group", { name: "Response update type" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Update response" }));
    expect(bridge.calls.find((c) => c.command === "history_regenerate")?.args).toEqual({ sessionId: "s", purpose: "interview" });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("Another answer update is still running."));
  });

  it("opens a follow-up's meeting outside the results at the item's first turn", async () => {
    Element.prototype.scrollIntoView = () => {};
    const item = { id: "i", sessionId: "m", kind: "action", text: "Send the deck", owner: "Adi", dueDate: "", done: false, reviewed: true, references: [2], updatedAt: 1 };
    bridge.answer("meeting_open_actions", () => [{ item, session: { ...session("m"), title: "Weekly" } }]);
    await show([entry("s", "interview")]);
    fireEvent.click(screen.getByRole("button", { name: "Meeting follow-ups" }));
    await waitFor(() => expect(screen.getByText("Send the deck")).toBeTruthy());
    expect(screen.getByText("Weekly | Adi")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Source meeting" }));
    await waitFor(() => expect(document.activeElement?.id).toBe("history-transcript-2"));
    expect(screen.getByRole("tab", { name: "Conversation" }).getAttribute("aria-selected")).toBe("true");
    expect(bridge.calls.filter((c) => c.command === "session_messages").at(-1)?.args).toEqual({ sessionId: "m" });
  });

  it("selects the session another page asked for, over every profile, once", async () => {
    const { sessionSelection } = await import("../notifications/notifications");
    const { assistantConfig } = await import("../../../foundation/stores/assistant-config");
    assistantConfig.setState((s) => ({ ...s, config: { ...s.config, profileId: "p" } }));
    sessionSelection.setState({ selected: "b" });
    await show([entry("a", "interview"), entry("b", "interview")]);
    expect(searches()[0]).toMatchObject({ profileId: null });
    await waitFor(() => expect(bridge.calls.filter((c) => c.command === "session_messages").at(-1)?.args).toEqual({ sessionId: "b" }));
    expect(sessionSelection.getState().selected).toBeNull();
  });

  it("keeps the update off without an interviewer line", async () => {
    bridge.answer("session_messages", () => [message(2, "candidate")]);
    await show([entry("s", "interview")]);
    expect((screen.getByRole("button", { name: "Update response" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("the profile review panel", () => {
  let bridge: ScriptedBridge;
  const proposal = (id: string, field: string, before: string) =>
    ({ id, profileId: "p", sessionId: "s", messageId: 2, field, before, after: "Ran Kafka.", evidence: "ran Kafka clusters", profileRevision: 1 });
  beforeEach(async () => {
    bridge = scriptedBridge("settings");
    await freshPage(bridge, { mirtoai_locale: "en-US" });
    const { installPageTexts } = await import("../../dictionary");
    installPageTexts();
    bridge.answer("profile_list", () => []);
    bridge.answer("profile_review_decide", () => null);
  });

  it("applies the edited suggestion, dismisses with null, and says when the AI proposed nothing", async () => {
    bridge.answer("profile_review_list", () => [proposal("a", "notes", ""), proposal("b", "jobTitle", "Engineer")]);
    const { ProfileReviewPanel } = await import("./ProfileReviewPanel");
    render(<ProfileReviewPanel sessionId="s" disabled={false} />);
    await waitFor(() => expect(screen.getByText("New fact")).toBeTruthy());
    expect(screen.getByText("Role")).toBeTruthy();
    const [first] = screen.getAllByRole("textbox");
    fireEvent.change(first, { target: { value: "Ran Kafka for three years." } });
    fireEvent.click(screen.getAllByRole("button", { name: "Apply to profile" })[0]);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    await act(settle);
    expect(bridge.calls.filter((c) => c.command === "profile_review_decide").map((c) => c.args)).toEqual([
      { id: "a", value: "Ran Kafka for three years." }, { id: "b", value: null },
    ]);
    expect(screen.queryByText("Your speech")).toBeNull();

    bridge.answer("profile_review_generate", () => []);
    fireEvent.click(screen.getByRole("button", { name: "Review with AI" }));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe("No changes supported by the saved speech were proposed."));
  });

  it("cancels a running review through the history slot", async () => {
    bridge.answer("profile_review_list", () => []);
    const running = deferred();
    bridge.answer("profile_review_generate", () => running.promise);
    bridge.answer("history_cancel", () => null);
    const { ProfileReviewPanel } = await import("./ProfileReviewPanel");
    render(<ProfileReviewPanel sessionId="s" disabled={false} />);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "Review with AI" }));
    expect((screen.getByRole("button", { name: "Review with AI" }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(bridge.calls.at(-1)?.command).toBe("history_cancel");
    running.reject({ code: "Validation", messageId: "error.internal", details: "Review cancelled." });
    await waitFor(() => expect(screen.getByRole("alert").textContent).toContain("Review cancelled."));
  });
});

describe("a stored answer", () => {
  beforeEach(async () => {
    await freshPage(scriptedBridge("settings"), { mirtoai_locale: "en-US" });
    const { installPageTexts } = await import("../../dictionary");
    installPageTexts();
  });
  const source = { citation: "D1", documentId: "d", title: "Resume", excerpt: "Led the billing move.", paragraph: 2 };

  it("shows the script with its links, then the points and the passages, and outside markup as text", async () => {
    const { StoredAnswer } = await import("./StoredAnswer");
    const turns: number[] = [];
    const { container } = render(
      <StoredAnswer text={"<script>As in [T1], I led it [D1]. <b>bold</b></script><points>Scope first</points>"}
        sources={[source]} turns={new Set([1])} onTurn={(turn) => turns.push(turn)} />,
    );
    fireEvent.click(screen.getByRole("button", { name: "[T1]" }));
    expect(turns).toEqual([1]);
    expect(screen.getByRole("button", { name: "[D1]" })).toBeTruthy();
    expect(screen.getByText("Supporting points")).toBeTruthy();
    expect(screen.getByText("Led the billing move.")).toBeTruthy();
    expect(container.querySelector("b")).toBeNull();
    expect(container.textContent).toContain("<b>bold</b>");
  });

  it("shows an answer without a script as it was stored", async () => {
    const { StoredAnswer } = await import("./StoredAnswer");
    render(<StoredAnswer text="Plain <i>note</i>" sources={[]} turns={new Set()} onTurn={() => {}} />);
    expect(screen.getByText("Plain <i>note</i>")).toBeTruthy();
  });
});
