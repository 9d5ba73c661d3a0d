import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CompanyProfile } from "../../foundation/client/records";
import { freshPage } from "../../test/fresh-page";
import { deferred, scriptedBridge, settle, type ScriptedBridge } from "../../test/scripted-bridge";
import type { CompanyResearchReport } from "./report-runs";

const company: CompanyProfile = {
  id: "c1", name: "Nusantara Data", location: "Jakarta", website: "https://nusantara.example", industry: "", about: "", products: "",
  researchNotes: "", sourceUrls: [], researchedOn: "", createdAt: 1, updatedAt: 2,
};
const report: CompanyResearchReport = {
  companyId: "c1", report: "🚀 Nusantara Data builds [1] cloud tools.", model: "m", researchedOn: "2026-03-04", searchCalls: 2,
  inputTokens: 1200, outputTokens: null,
  citations: [
    { start: 2, end: 16, title: "About", url: "https://nusantara.example/about" },
    { start: 24, end: 27, title: "", url: "https://news.example/a" },
    { start: 28, end: 33, title: "About us", url: "https://nusantara.example/about" },
  ],
};

let bridge: ScriptedBridge;
let drafts: CompanyProfile[];
async function mount(answers: Record<string, (args: Record<string, unknown>) => unknown> = {}, start = company) {
  bridge = scriptedBridge();
  const all = { preferences_get: () => null, secret_status: () => [{ provider: "openAi", hasKey: true }], ...answers };
  for (const [name, answer] of Object.entries(all)) bridge.answer(name, answer);
  await freshPage(bridge);
  (await import("../../pages/dictionary")).installPageTexts();
  const { CompanyForm } = await import("./CompanyForm");
  drafts = [];
  let edit: (patch: Partial<CompanyProfile>) => void = () => undefined;
  function Owner() {
    const [draft, setDraft] = useState(start);
    edit = (patch) => setDraft((d) => ({ ...d, ...patch }));
    return <CompanyForm company={draft} onChange={(patch) => setDraft((d) => { const next = { ...d, ...patch }; drafts.push(next); return next; })} />;
  }
  const shown = render(<Owner />);
  await act(settle);
  return { ...shown, edit: (patch: Partial<CompanyProfile>) => act(() => edit(patch)) };
}
const calls = (command: string) => bridge.calls.filter((c) => c.command === command).map((c) => c.args);
const sourcesBox = () => screen.getByLabelText("Sources | one URL per line") as HTMLTextAreaElement;
const last = () => drafts[drafts.length - 1];

afterEach(cleanup);

describe("the company web research", () => {
  it("links the cited spans by code point, opens them through the core and takes the report into the draft", async () => {
    await mount({ company_research: () => report, research_open_source: () => null });
    await act(async () => { fireEvent.click(screen.getByText("Web research")); await settle(); });
    expect(calls("company_research")).toEqual([{ company }]);
    const text = document.querySelector(".company-research-report") as HTMLElement;
    expect(text.textContent).toBe(report.report);
    expect([...text.querySelectorAll("button")].map((b) => b.textContent)).toEqual(["Nusantara Data", "[1]", "cloud"]);
    expect(document.querySelector(".company-research [href]")).toBeNull();
    expect([...document.querySelectorAll(".company-research-sources button")].map((b) => b.textContent)).toEqual(["About us", "https://news.example/a"]);
    expect(screen.getByText("2026-03-04 | 2 searches | 1200 / ? input / output tokens")).toBeTruthy();
    await act(async () => { fireEvent.click(screen.getByText("[1]")); await settle(); });
    expect(calls("research_open_source")).toEqual([{ url: "https://news.example/a" }]);

    fireEvent.click(screen.getByText("Use as research notes"));
    expect(last()).toMatchObject({ researchNotes: report.report, researchedOn: "2026-03-04", sourceUrls: ["https://nusantara.example/about", "https://news.example/a"] });
    expect(sourcesBox().value).toBe("https://nusantara.example/about\nhttps://news.example/a");
    expect(document.querySelector(".company-research-report")).toBeNull();
  });

  it("drops a result asked for another identity and cancels a search left running", async () => {
    const late = deferred<CompanyResearchReport>();
    const { edit, unmount } = await mount({ company_research: () => late.promise, company_research_cancel: () => null });
    await act(async () => { fireEvent.click(screen.getByText("Web research")); await settle(); });
    expect(screen.getByText("Searching sources…")).toBeTruthy();
    await edit({ website: "https://other.example" });
    await act(async () => { late.resolve(report); await settle(); });
    expect(document.querySelector(".company-research-report")).toBeNull();

    const again = deferred<CompanyResearchReport>();
    bridge.answer("company_research", () => again.promise);
    await act(async () => { fireEvent.click(screen.getByText("Web research")); await settle(); });
    unmount();
    expect(calls("company_research_cancel")).toHaveLength(1);
  });

  it("offers the connection instead when no OpenAI key is stored", async () => {
    await mount({ secret_status: () => [{ provider: "openAi", hasKey: false }] });
    expect(screen.queryByText("Web research")).toBeNull();
    expect(screen.getByText("Connect a supported research service or import research from another AI.")).toBeTruthy();
    expect(screen.getByText("AI connection")).toBeTruthy();
  });
});

describe("the research hand-off", () => {
  const pasted = (patch: Record<string, unknown> = {}) => JSON.stringify({
    format: "quarel.company.v1", name: "nusantara data", location: "Jakarta Selatan", website: "", industry: "Cloud", about: "Builds tools.",
    products: "Data platform", researchNotes: "", sourceUrls: ["https://a.example/", "https://b.example/"], researchedOn: "", ...patch,
  });
  const paste = (text: string) => {
    fireEvent.change(screen.getByLabelText("Company research from another AI"), { target: { value: text } });
    fireEvent.click(screen.getByText("Review results"));
  };

  it("copies the prompt only for a named company", async () => {
    const writeText = vi.fn((_text: string) => Promise.resolve());
    Object.assign(navigator, { clipboard: { writeText } });
    await mount({}, { ...company, name: " " });
    expect((screen.getByText("Copy research prompt") as HTMLButtonElement).disabled).toBe(true);
    cleanup();
    await mount();
    await act(async () => { fireEvent.click(screen.getByText("Copy research prompt")); await settle(); });
    expect(writeText).toHaveBeenCalledTimes(1);
    expect(writeText.mock.calls[0][0]).not.toContain('"id"');
    expect(screen.getByText("Prompt copied")).toBeTruthy();
  });

  it("previews a checked result, merges it and refills the sources box", async () => {
    await mount();
    paste(pasted());
    expect(screen.getByText("nusantara data | Jakarta Selatan")).toBeTruthy();
    expect(screen.getByText("2 sources | Date not available")).toBeTruthy();
    fireEvent.click(screen.getByText("Apply to draft"));
    expect(last()).toMatchObject({ id: "c1", name: "nusantara data", industry: "Cloud", sourceUrls: ["https://a.example/", "https://b.example/"] });
    expect(sourcesBox().value).toBe("https://a.example/\nhttps://b.example/");
    expect((screen.getByLabelText("Company research from another AI") as HTMLTextAreaElement).value).toBe("");
  });

  it("refuses a result for another company and leaves the draft as it was", async () => {
    await mount();
    paste(pasted({ name: "Other Corp" }));
    fireEvent.click(screen.getByText("Apply to draft"));
    expect(screen.getByRole("alert").textContent).toBe("Nama perusahaan berbeda. Periksa hasil riset atau buat perusahaan baru.");
    expect(drafts).toEqual([]);
    paste("not json");
    expect(screen.getByRole("alert").textContent).toBe("Tempel hanya JSON dari prompt riset perusahaan.");
    expect(screen.queryByText("Apply to draft")).toBeNull();
  });

  it("keeps a typed blank line in the sources box but reports only the addresses", async () => {
    await mount();
    fireEvent.change(sourcesBox(), { target: { value: "https://a.example/\n\n  https://b.example/ " } });
    expect(sourcesBox().value).toBe("https://a.example/\n\n  https://b.example/ ");
    expect(last().sourceUrls).toEqual(["https://a.example/", "https://b.example/"]);
  });
});
