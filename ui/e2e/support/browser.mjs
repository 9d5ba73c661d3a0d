// Debian's Chromium through Playwright-core, and a small named-check runner.
import { accessSync, constants } from "node:fs";
import path from "node:path";
import { chromium } from "playwright-core";

function onPath(name) {
  for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
    const candidate = path.join(dir, name);
    try {
      accessSync(candidate, constants.X_OK);
      return candidate;
    } catch {}
  }
  return null;
}

export async function launchChromium() {
  const executablePath = onPath("chromium");
  if (!executablePath) throw new Error("chromium is not installed (scripts/setup installs it)");
  const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath, args });
}

/** Resolves as `promise` does, or rejects naming `what` once `ms` have passed. */
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// A check that outlives its bound is reported as failed, and the run ends once
// the last check has reported: whatever it left waiting cannot hold the script
// until ctest's timeout, nor let the next checks run beside it.
export function checks({ seconds = 240 } = {}) {
  let passed = 0;
  let failed = 0;
  let stuck = false;
  return {
    async check(name, run) {
      if (stuck) return;
      try {
        await within(run(), seconds * 1000, "the check");
        passed += 1;
        console.log(`ok ${name}`);
      } catch (error) {
        failed += 1;
        stuck ||= /^the check: nothing within/.test(error?.message ?? "");
        console.log(`FAILED ${name}: ${error instanceof Error ? error.stack ?? error.message : error}`);
      }
    },
    finish() {
      console.log(`${passed} passed, ${failed} failed${stuck ? ", the rest not run after a check that did not end" : ""}`);
      process.exitCode = failed === 0 ? 0 : 1;
      if (stuck) process.exit();
    },
  };
}

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}
