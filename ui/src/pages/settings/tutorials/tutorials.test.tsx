import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { freshPage } from "../../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../../test/scripted-bridge";

afterEach(cleanup);

let bridge: ScriptedBridge;
const video = (id: string, category: string, locale = "en-US") => ({
  id, category, locale, title_id: `Judul ${id}`, title_en: `Title ${id}`, description_id: `Isi ${id}`, description_en: `About ${id}`,
});

beforeEach(() => {
  bridge = scriptedBridge("settings");
});

async function mount(locale = "en-US") {
  await freshPage(bridge, { mirtoai_locale: locale });
  (await import("../../dictionary")).installPageTexts();
  const { TutorialsTab } = await import("./TutorialsTab");
  render(<TutorialsTab />);
  await act(settle);
}
const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const cards = () => [...document.querySelectorAll(".tutorial-card h3")].map((h) => h.textContent?.trim());

describe("tutorials section", () => {
  it("shows loading, then a failure with a retry that loads again", async () => {
    const first = deferred();
    let calls = 0;
    bridge.answer("tutorials_list", () => (++calls === 1 ? first.promise : [video("a", "start")]));
    await mount();
    expect(screen.getByText("Loading videos…")).toBeTruthy();
    expect(button("Refresh").disabled).toBe(true);
    await act(async () => {
      first.reject({ code: "Network", messageId: "error.network" });
      await settle();
    });
    expect(screen.getByText("Could not load videos")).toBeTruthy();
    expect(screen.getByRole("alert").textContent).not.toBe("");
    await act(async () => {
      fireEvent.click(button("Try again"));
      await settle();
    });
    expect(cards()).toEqual(["Title a"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each(["All", "Getting started", "Interview", "Meeting notes", "Teleprompter", "Technical"])(
    "an empty list shows the empty state under %s and leads to the feature tours",
    async (category) => {
      bridge.answer("tutorials_list", () => []);
      await mount();
      fireEvent.click(button(category));
      expect(screen.getByText("No tutorial videos yet")).toBeTruthy();
      fireEvent.click(button("Open feature tours"));
      const { uiPreferences } = await import("../../../foundation/stores/ui-preferences");
      expect(uiPreferences.getState().activeSettingsTab).toBe("guide");
    },
  );

  it("filters by category in list order and shows the page language's texts", async () => {
    bridge.answer("tutorials_list", () => [video("a", "start"), video("b", "script", "id-ID"), video("c", "start")]);
    await mount("id-ID");
    expect(cards()).toEqual(["Judul a", "Judul b", "Judul c"]);
    fireEvent.click(button("Mulai"));
    expect(cards()).toEqual(["Judul a", "Judul c"]);
    fireEvent.click(button("Teleprompter"));
    expect(cards()).toEqual(["Judul b"]);
    expect(screen.getByText("Isi b")).toBeTruthy();
    expect(screen.getByText("Bahasa Indonesia")).toBeTruthy();
  });

  it("opens a tutorial in the browser by its id, and shows a failed open", async () => {
    bridge.answer("tutorials_list", () => [video("a", "start"), video("b", "meeting")]);
    bridge.answer("tutorial_open", (args) => (args.id === "b" ? Promise.reject({ code: "Validation", messageId: "error.validation" }) : null));
    await mount();
    const [watchA, watchB] = screen.getAllByRole("button", { name: "Watch in browser" });
    await act(async () => {
      fireEvent.click(watchA);
      await settle();
    });
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => {
      fireEvent.click(watchB);
      await settle();
    });
    expect(bridge.calls.filter((c) => c.command === "tutorial_open").map((c) => c.args.id)).toEqual(["a", "b"]);
    expect(screen.getByRole("alert").textContent).not.toBe("");
    expect(cards()).toEqual(["Title a", "Title b"]);
  });

  it("outside the desktop program sends nothing and shows the empty state", async () => {
    await freshPage(null, { mirtoai_locale: "en-US" });
    (await import("../../dictionary")).installPageTexts();
    const { TutorialsTab } = await import("./TutorialsTab");
    render(<TutorialsTab />);
    await act(settle);
    expect(screen.getByText("No tutorial videos yet")).toBeTruthy();
  });
});
