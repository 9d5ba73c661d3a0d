// Names every shared module after the set of pages that load it, so the build
// yields exactly three entries and three shared modules:
//   all three pages -> styles, overlay + settings -> useAppEvents,
//   settings + practice -> shell.
import path from "node:path";
import type { GetModuleInfo } from "rollup";

const pageOfHtml: Record<string, string> = {
  "index.html": "main",
  "settings.html": "settings",
  "practice.html": "practice",
};

function pagesReaching(id: string, getModuleInfo: GetModuleInfo, seen = new Map<string, Set<string>>()): Set<string> {
  const known = seen.get(id);
  if (known) return known;
  const pages = new Set<string>();
  seen.set(id, pages);
  const page = pageOfHtml[path.basename(id)];
  if (page) pages.add(page);
  for (const importer of getModuleInfo(id)?.importers ?? []) {
    for (const p of pagesReaching(importer, getModuleInfo, seen)) pages.add(p);
  }
  return pages;
}

export function sharedChunkOf(pages: Set<string>): string | undefined {
  if (pages.size <= 1) return undefined;
  if (pages.size === 2 && pages.has("main") && pages.has("settings")) return "useAppEvents";
  if (pages.size === 2 && pages.has("settings") && pages.has("practice")) return "shell";
  return "styles";
}

export function manualChunks(id: string, { getModuleInfo }: { getModuleInfo: GetModuleInfo }): string | undefined {
  return sharedChunkOf(pagesReaching(id, getModuleInfo));
}
