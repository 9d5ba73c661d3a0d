// The command line of a page run: its arguments in order, each a path, the
// last always the folder for its screenshots, which is made here.
import { mkdirSync } from "node:fs";
import path from "node:path";

export function runArguments(script, names) {
  const values = process.argv.slice(2, 2 + names.length);
  if (values.length < names.length || values.some((value) => !value)) {
    console.error(`usage: node e2e/${script} ${names.map((name) => `<${name}>`).join(" ")}`);
    process.exit(2);
  }
  const paths = values.map((value) => path.resolve(value));
  mkdirSync(paths.at(-1), { recursive: true });
  return paths;
}
