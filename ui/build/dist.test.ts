// @vitest-environment node
// The page build yields exactly the file table the program embeds.
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

const uiRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
let out: string;

function files(dir: string, prefix = ""): string[] {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full, `${prefix}/${name}`) : [`${prefix}/${name}`];
  });
}

const hashed = /^\/assets\/([A-Za-z]+)-[A-Za-z0-9_-]{8}\.(js|css)$/;
const baseName = (file: string) => file.replace(hashed, "/assets/$1.$2");
const read = (file: string) => readFileSync(path.join(out, file), "utf8");
const builtPath = (base: string) => files(out).find((f) => baseName(f) === base) as string;

beforeAll(async () => {
  out = mkdtempSync(path.join(tmpdir(), "parlune-pages-"));
  // The test runner's NODE_ENV would select the development builds of the packages.
  const nodeEnv = process.env.NODE_ENV;
  process.env.NODE_ENV = "production";
  try {
    await build({ configFile: path.join(uiRoot, "vite.config.ts"), logLevel: "silent", build: { outDir: out, emptyOutDir: true } });
  } finally {
    process.env.NODE_ENV = nodeEnv;
  }
}, 60_000);
afterAll(() => rmSync(out, { recursive: true, force: true }));

it("has exactly the 19 files by base name", () => {
  expect(files(out).map(baseName).sort()).toEqual(
    [
      "/index.html", "/settings.html", "/practice.html",
      "/assets/main.js", "/assets/settings.js", "/assets/practice.js",
      "/assets/styles.js", "/assets/useAppEvents.js", "/assets/shell.js",
      "/assets/styles.css", "/assets/useAppEvents.css", "/assets/shell.css",
      "/assets/main.css", "/assets/settings.css", "/assets/practice.css",
      "/fonts/InterVariable.woff2", "/fonts/JetBrainsMono.woff2",
      "/brand/parlune.svg", "/brand/parlune.png",
    ].sort(),
  );
});

describe.each([
  { page: "/index.html", title: "Parlune", icon: true, preloads: ["styles", "useAppEvents"], sheets: ["styles", "useAppEvents", "main"], entry: "main" },
  { page: "/settings.html", title: "Parlune Settings", icon: true, preloads: ["styles", "useAppEvents", "shell"], sheets: ["styles", "useAppEvents", "shell", "settings"], entry: "settings" },
  { page: "/practice.html", title: "Parlune · Interview practice", icon: false, preloads: ["styles", "shell"], sheets: ["styles", "shell", "practice"], entry: "practice" },
])("$page", ({ page, title, icon, preloads, sheets, entry }) => {
  it("holds its head in order, with no inline script or style", () => {
    const html = read(page);
    const head = html.slice(html.indexOf("<head>") + 6, html.indexOf("</head>"));
    const tags = [...head.matchAll(/<(meta|link|title|script)\b[^>]*>/g)].map((m) => m[0]);
    const expected = [
      '<meta charset="UTF-8" />',
      ...(icon ? ['<link rel="icon" type="image/svg+xml" href="/brand/parlune.svg" />'] : []),
      '<meta name="viewport" content="width=device-width, initial-scale=1.0" />',
      "<title>",
      `<script type="module" crossorigin src="${builtPath(`/assets/${entry}.js`)}">`,
      ...preloads.map((m) => `<link rel="modulepreload" crossorigin href="${builtPath(`/assets/${m}.js`)}">`),
      ...sheets.map((s) => `<link rel="stylesheet" crossorigin href="${builtPath(`/assets/${s}.css`)}">`),
    ];
    expect(tags).toEqual(expected);
    expect(head).toContain(`<title>${title}</title>`);
    expect(html).toMatch(/<html lang="en">/);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
    expect(html).not.toMatch(/<script(?![^>]*\bsrc=)[^>]*>|<style|\sstyle=/);
  });
});

it("imports along the fixed module graph and loads no code at run time", () => {
  const importsOf = (base: string) =>
    [...read(builtPath(`/assets/${base}.js`)).matchAll(/(?:from|import)\s*"\.\/([A-Za-z]+)-[A-Za-z0-9_-]{8}\.js"/g)].map((m) => m[1]).sort();
  expect({
    main: importsOf("main"),
    settings: importsOf("settings"),
    practice: importsOf("practice"),
    useAppEvents: importsOf("useAppEvents"),
    shell: importsOf("shell"),
    styles: importsOf("styles"),
  }).toEqual({
    main: ["styles", "useAppEvents"],
    settings: ["shell", "styles", "useAppEvents"],
    practice: ["shell", "styles"],
    useAppEvents: ["styles"],
    shell: ["styles"],
    styles: [],
  });
  for (const file of files(out).filter((f) => f.endsWith(".js"))) {
    expect(read(file).match(/\bimport\(\s*["'`]\.\//)?.[0], file).toBeUndefined();
  }
});

it("renders the brand bitmap as a 96 x 96 RGBA PNG and declares both fonts", () => {
  const png = readFileSync(path.join(out, "brand/parlune.png"));
  expect([png.readUInt32BE(16), png.readUInt32BE(20), png[24], png[25]]).toEqual([96, 96, 8, 6]);
  const css = read(builtPath("/assets/styles.css"));
  expect(css).toContain("/fonts/InterVariable.woff2");
  expect(css).toContain("/fonts/JetBrainsMono.woff2");
});

it("shows the version the program is configured with, and keeps no test-only lookup record", () => {
  const project = readFileSync(path.join(uiRoot, "..", "CMakeLists.txt"), "utf8");
  const configured = /project\(parlune VERSION ([0-9.]+)/.exec(project)?.[1];
  const pages = JSON.parse(readFileSync(path.join(uiRoot, "package.json"), "utf8")) as { version: string };
  expect(pages.version).toBe(configured);
  const settings = read(builtPath("/assets/settings.js"));
  expect(settings).toContain(pages.version);
  for (const file of files(out).filter((f) => f.endsWith(".js"))) {
    expect(read(file), file).not.toMatch(/["']test["']\s*===?|===?\s*["']test["']/);
  }
});
