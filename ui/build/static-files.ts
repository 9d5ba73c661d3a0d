// Provides the files that keep fixed names: the two fonts, taken from their npm
// packages, and the brand mark with its 96 x 96 bitmap rendered at build time.
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import type { Plugin } from "vite";
import { toRgba } from "./png-rgba";

const require = createRequire(import.meta.url);

function packageFile(pkg: string, file: string): Buffer {
  return readFileSync(path.join(path.dirname(require.resolve(pkg)), file));
}

export function renderBrandPng(svgPath: string): Buffer {
  return toRgba(execFileSync("rsvg-convert", ["--width=96", "--height=96", "--format=png", svgPath]));
}

/**
 * Writes the fixed-name files into the build's public folder, so the build
 * copies them as they are and leaves the pages' absolute references alone.
 */
export function staticFiles(uiRoot: string, publicDir: string): Plugin {
  const svgPath = path.join(uiRoot, "brand", "parlune.svg");
  return {
    name: "parlune-static-files",
    apply: "build",
    configResolved() {
      const files: Record<string, Buffer> = {
        "fonts/InterVariable.woff2": packageFile("@fontsource-variable/inter", "files/inter-latin-wght-normal.woff2"),
        "fonts/JetBrainsMono.woff2": packageFile("@fontsource-variable/jetbrains-mono", "files/jetbrains-mono-latin-wght-normal.woff2"),
        "brand/parlune.svg": readFileSync(svgPath),
        "brand/parlune.png": renderBrandPng(svgPath),
      };
      rmSync(publicDir, { recursive: true, force: true });
      for (const [fileName, source] of Object.entries(files)) {
        mkdirSync(path.dirname(path.join(publicDir, fileName)), { recursive: true });
        writeFileSync(path.join(publicDir, fileName), source);
      }
    },
  };
}
