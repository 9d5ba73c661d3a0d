import { describe, expect, it } from "vitest";
import { reportFigures, reportRuns, reportSources, type CompanyResearchReport } from "./report-runs";

const cite = (start: number, end: number, url = "https://a.example/", title = "A") => ({ start, end, url, title });

describe("the report's runs", () => {
  it("counts code points, so an emoji before a citation does not shift it", () => {
    expect(reportRuns("😀 Maju [1] ok", [cite(2, 6)])).toEqual([
      { kind: "text", text: "😀 " },
      { kind: "link", text: "Maju", url: "https://a.example/" },
      { kind: "text", text: " [1] ok" },
    ]);
  });

  it("leaves overlapping, overlong and empty citations as text", () => {
    const runs = reportRuns("abcdef", [cite(0, 2), cite(1, 3), cite(4, 9), cite(3, 3), cite(4, 6, "https://b.example/")]);
    expect(runs).toEqual([
      { kind: "link", text: "ab", url: "https://a.example/" },
      { kind: "text", text: "cd" },
      { kind: "link", text: "ef", url: "https://b.example/" },
    ]);
  });
});

describe("the sources and figures", () => {
  it("lists each URL once in first-seen order with its last title", () => {
    expect(reportSources([cite(0, 1, "https://a.example/", "First"), cite(1, 2, "https://b.example/", ""), cite(2, 3, "https://a.example/", "Last")])).toEqual([
      { url: "https://a.example/", title: "Last" },
      { url: "https://b.example/", title: "https://b.example/" },
    ]);
  });

  it("writes the figures with a question mark for an absent count", () => {
    const report: CompanyResearchReport = {
      companyId: "c", report: "r", citations: [], researchedOn: "2026-03-04", model: "m",
      inputTokens: 1200, outputTokens: 800, searchCalls: 2,
    };
    const texts = { searches: "pencarian |", tokens: "token masuk / keluar" };
    expect(reportFigures(report, texts)).toBe("2026-03-04 | 2 pencarian | 1200 / 800 token masuk / keluar");
    expect(reportFigures({ ...report, inputTokens: null, outputTokens: undefined }, texts)).toBe("2026-03-04 | 2 pencarian | ? / ? token masuk / keluar");
  });
});
