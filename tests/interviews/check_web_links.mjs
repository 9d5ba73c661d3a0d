// Checks the expectations of web_links.json against Node's WHATWG URL reader:
// a link is allowed when empty, or at most 2,000 bytes and an http(s) URL with
// a host and no credentials.
import { readFileSync } from "node:fs";

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
let failures = 0;
for (const { link, allowed } of cases) {
  let actual = link === "";
  if (!actual && Buffer.byteLength(link, "utf8") <= 2000) {
    try {
      const url = new URL(link);
      actual = (url.protocol === "http:" || url.protocol === "https:") && url.hostname !== "" &&
        url.username === "" && url.password === "";
    } catch {
      actual = false;
    }
  }
  if (actual !== allowed) {
    console.error(`${JSON.stringify(link.slice(0, 80))}: Node says ${actual}, the table says ${allowed}`);
    failures++;
  }
}
console.log(`${cases.length} links, ${failures} disagreements`);
process.exit(failures === 0 ? 0 : 1);
