// parlune_fake_ai as a program: its origin, the answers queued per route, and
// the requests it recorded.
import { spawn } from "node:child_process";
import path from "node:path";
import { exited, fetchWithin, outputMatch } from "./bounded.mjs";

export async function startFakeAi(binary) {
  const child = spawn(path.resolve(binary), [], { stdio: ["ignore", "pipe", "inherit"] });
  const [, origin] = await outputMatch(child, /listening (http:\/\/127\.0\.0\.1:\d+)/, 60_000, "parlune_fake_ai's listening line");
  return {
    origin,
    /** Queues the next answer of `route`. */
    queue: (route, answer) => fetchWithin(`${origin}/__fake/answer?path=${route}`, { method: "POST", body: JSON.stringify(answer) }),
    /** The requests `route` has had so far. */
    requests: async (route) => (await fetchWithin(`${origin}/__fake/requests?path=${route}`)).json(),
    stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      return exited(child, 20_000, "parlune_fake_ai after SIGTERM");
    },
  };
}
