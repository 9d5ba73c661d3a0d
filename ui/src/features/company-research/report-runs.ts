// How the web-research block shows a report: the text cut into plain and
// linked runs by code points, the distinct sources, and the figures line.
// Links are never addresses for the page to follow: the block opens them
// through the core, which checks them first.
export type { CompanyResearchReport, ResearchCitation } from "../../foundation/client/records";
import type { CompanyResearchReport, ResearchCitation } from "../../foundation/client/records";

export type ReportRun = { kind: "text"; text: string } | { kind: "link"; text: string; url: string };

/** The report's runs; a citation that overlaps an earlier one, runs past the end or is empty stays text. */
export function reportRuns(report: string, citations: ResearchCitation[]): ReportRun[] {
  const points = Array.from(report);
  const runs: ReportRun[] = [];
  let reached = 0;
  citations.forEach((citation, index) => {
    if (citation.start < reached || citation.end > points.length || citation.start >= citation.end) return;
    if (citation.start > reached) runs.push({ kind: "text", text: points.slice(reached, citation.start).join("") });
    const text = points.slice(citation.start, citation.end).join("");
    runs.push({ kind: "link", text: text === "" ? `[${index + 1}]` : text, url: citation.url });
    reached = citation.end;
  });
  if (reached < points.length) runs.push({ kind: "text", text: points.slice(reached).join("") });
  return runs;
}

/** One source per distinct URL in first-seen order, titled by its last citation (or its URL). */
export function reportSources(citations: ResearchCitation[]): { url: string; title: string }[] {
  const titles = new Map<string, string>();
  for (const citation of citations) titles.set(citation.url, citation.title);
  return [...titles].map(([url, title]) => ({ url, title: title === "" ? url : title }));
}

/** "2026-03-04 | 2 pencarian | 1200 / 800 token masuk / keluar", "?" for a count not given. */
export function reportFigures(report: CompanyResearchReport, texts: { searches: string; tokens: string }): string {
  const count = (value: number | null | undefined) => (value === null || value === undefined ? "?" : String(value));
  return `${report.researchedOn} | ${report.searchCalls} ${texts.searches} ${count(report.inputTokens)} / ${count(report.outputTokens)} ${texts.tokens}`;
}
