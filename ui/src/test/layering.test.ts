// The pages' import order: pages → features → foundation, a feature reaches
// another only where the list below says why, and no module imports itself back.
// Tests and their helpers compose whole pages on purpose and are left out.
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

/** A feature's import of another feature, with the reason it may. */
const allowedFeatureImports: Record<string, string> = {
  "guide -> session-options": "tours name the workflow modes",
  "guide -> session-start": "tour gates ask the readiness check",
  "guide -> teleprompter": "tour gates ask whether scripts exist",
  "live-session -> session-options": "answers and transcripts name the languages",
  "live-session -> teleprompter": "the answer area shows the reading copy",
  "session-panels -> references": "the assistant panel holds the reference picker",
  "session-panels -> schedule-time": "the plan picker shows plan times",
  "session-panels -> session-options": "the assistant panel is made of the option controls",
  "session-panels -> session-start": "the engine bar shows readiness",
  "support -> inbox": "ticket replies become notices",
};

type Sources = ReadonlyMap<string, string>;
type Graph = Map<string, string[]>;

const specifiers = /(?:\bfrom\s*|\bimport\s*\(\s*|^\s*import\s+)["'](\.{1,2}\/[^"']+)["']/gm;

function withoutComments(source: string): string {
  return source.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
}

function resolve(sources: Sources, from: string, specifier: string): string | undefined {
  const base = path.posix.normalize(path.posix.join(path.posix.dirname(from), specifier));
  return [base, `${base}.ts`, `${base}.tsx`, `${base}/index.ts`, `${base}/index.tsx`].find((c) => sources.has(c));
}

function importGraph(sources: Sources): Graph {
  const graph: Graph = new Map();
  for (const [file, source] of sources) {
    const targets = new Set<string>();
    for (const [, specifier] of withoutComments(source).matchAll(specifiers)) {
      const target = resolve(sources, file, specifier);
      if (target) targets.add(target);
    }
    graph.set(file, [...targets]);
  }
  return graph;
}

const layerOf = (file: string) => file.split("/")[0];
const featureOf = (file: string) => (layerOf(file) === "features" ? file.split("/")[1] : undefined);

function directionFault(from: string, to: string): string | undefined {
  const [a, b] = [layerOf(from), layerOf(to)];
  if ((a === "foundation" || a === "shell") && (b === "features" || b === "pages")) {
    return `${from} imports ${to}: the foundation sits below every feature and page`;
  }
  if (a === "features" && b === "pages") return `${from} imports ${to}: a feature sits below the pages`;
  const [fa, fb] = [featureOf(from), featureOf(to)];
  if (fa && fb && fa !== fb && !(`${fa} -> ${fb}` in allowedFeatureImports)) {
    return `${from} imports ${to}: feature ${fa} may not reach feature ${fb}`;
  }
  return undefined;
}

/** Groups of modules that import one another (Tarjan's strongly connected components). */
function cycles(graph: Graph): string[][] {
  let next = 0;
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const onStack = new Set<string>();
  const found: string[][] = [];
  const visit = (v: string) => {
    index.set(v, next);
    low.set(v, next);
    next += 1;
    stack.push(v);
    onStack.add(v);
    for (const w of graph.get(v) ?? []) {
      if (!index.has(w)) {
        visit(w);
        low.set(v, Math.min(low.get(v)!, low.get(w)!));
      } else if (onStack.has(w)) {
        low.set(v, Math.min(low.get(v)!, index.get(w)!));
      }
    }
    if (low.get(v) !== index.get(v)) return;
    const group: string[] = [];
    let w: string;
    do {
      w = stack.pop()!;
      onStack.delete(w);
      group.push(w);
    } while (w !== v);
    if (group.length > 1 || graph.get(v)?.includes(v)) found.push(group.sort());
  };
  for (const v of [...graph.keys()].sort()) if (!index.has(v)) visit(v);
  return found;
}

function layeringFaults(sources: Sources): string[] {
  const graph = importGraph(sources);
  const faults: string[] = [];
  for (const [from, targets] of graph) {
    for (const to of targets) {
      const fault = directionFault(from, to);
      if (fault) faults.push(fault);
    }
  }
  for (const group of cycles(graph)) faults.push(`import circle: ${group.join(" ↔ ")}`);
  return faults;
}

const isTestSupport = (file: string) => /\.test\.tsx?$/.test(file) || file.startsWith("test/");

function pageSources(root: string): Map<string, string> {
  const sources = new Map<string, string>();
  const walk = (dir: string) => {
    for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
      const full = path.join(dir, entry.name);
      const file = path.relative(root, full).split(path.sep).join("/");
      if (entry.isDirectory()) walk(full);
      else if (/\.tsx?$/.test(entry.name) && !isTestSupport(file)) sources.set(file, fs.readFileSync(full, "utf8"));
    }
  };
  walk(root);
  return sources;
}

describe("the checker", () => {
  it.each([
    { name: "foundation importing a feature", files: { "foundation/a.ts": 'import { b } from "../features/x/b";', "features/x/b.ts": "" }, fault: "foundation sits below" },
    { name: "foundation importing a page", files: { "foundation/a.ts": 'export * from "../pages/p/b";', "pages/p/b.ts": "" }, fault: "foundation sits below" },
    { name: "a feature importing a page", files: { "features/x/a.ts": 'const b = import("../../pages/p/b");', "pages/p/b.tsx": "" }, fault: "feature sits below the pages" },
    { name: "an unlisted feature pair", files: { "features/x/a.ts": 'import "../y";', "features/y/index.ts": "" }, fault: "feature x may not reach feature y" },
    { name: "a circle", files: { "pages/p/a.ts": 'import { b } from "./b";', "pages/p/b.ts": "import {\n  a,\n} from './a';" }, fault: "import circle: pages/p/a.ts ↔ pages/p/b.ts" },
  ])("reports $name", ({ files, fault }) => {
    const faults = layeringFaults(new Map(Object.entries(files)));
    expect(faults).toHaveLength(1);
    expect(faults[0]).toContain(fault);
  });

  it("accepts downward imports, a listed feature pair and imports written in comments", () => {
    const files = {
      "pages/p/a.tsx": 'import { b } from "../../features/support/b";\n// import { c } from "../q/c";',
      "pages/q/c.ts": 'import { a } from "../p/a";',
      "features/support/b.ts": 'import { d } from "../inbox/d";\n/* import "../../pages/p/a"; */',
      "features/inbox/d.ts": 'import { e } from "../../foundation/e";',
      "foundation/e.ts": 'import { useState } from "react";',
    };
    expect(layeringFaults(new Map(Object.entries(files)))).toEqual([]);
  });
});

it("the page sources keep their layers and have no import circle", () => {
  const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
  const sources = pageSources(root);
  expect(sources.size).toBeGreaterThan(100);
  expect(layeringFaults(sources)).toEqual([]);
});
