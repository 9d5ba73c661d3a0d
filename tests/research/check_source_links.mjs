// Checks source_links.json against Node's WHATWG URL reader, the browser's:
// every link the core accepts is an https URL with a host and no credentials
// to Node too, and the address the core opens names the same place.
import { readFileSync } from "node:fs";

const cases = JSON.parse(readFileSync(process.argv[2], "utf8"));
let failures = 0;
const fail = (link, why) => {
  console.error(`${JSON.stringify(link)}: ${why}`);
  failures++;
};
for (const { link, opens } of cases) {
  if (opens === null) continue;
  let url;
  try {
    url = new URL(link);
  } catch {
    fail(link, "Node cannot read it");
    continue;
  }
  if (url.protocol !== "https:" || url.hostname === "" || url.username !== "" || url.password !== "") {
    fail(link, "Node does not read it as https without credentials");
  }
  const opened = new URL(opens);
  if (opened.host !== url.host || opened.pathname !== url.pathname || opened.search !== url.search) {
    fail(link, `the core opens ${opens}, Node reads ${url.href}`);
  }
}
console.log(`${cases.length} links, ${failures} disagreements`);
process.exit(failures === 0 ? 0 : 1);
