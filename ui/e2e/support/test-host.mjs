// Starts the real parlune_test_host on a fresh data folder and talks to it as
// the page and the test controls do; a Node server plays both AI providers'
// key checks (200 for the accepted key, 401 otherwise).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { defaultLimitMs, exited, exitOf, fetchWithin, listenOnLoopback, outputMatch } from "./bounded.mjs";

export async function startProviderPeer(acceptedKey = "sk-test") {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ path: req.url, authorization: req.headers.authorization ?? null });
    const known = req.url === "/v1/models" || req.url === "/openai/v1/models";
    const ok = known && req.headers.authorization === `Bearer ${acceptedKey}`;
    res.writeHead(ok ? 200 : 401, { "content-type": "application/json" });
    res.end(ok ? '{"object":"list","data":[]}' : '{"error":{"message":"Invalid API key"}}');
  });
  const origin = `http://127.0.0.1:${await listenOnLoopback(server, "the provider peer")}`;
  return { origin, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function startTestHost(binary, { env = {}, data } = {}) {
  const folder = data ?? mkdtempSync(path.join(tmpdir(), "parlune-e2e-"));
  const child = spawn(binary, ["--data", folder, "--port", "0"], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const exitPromise = exitOf(child);
  const ended = (ms) => exited(child, "the test host", ms).catch((error) => {
    throw new Error(`${error.message}: ${output}`);
  });
  child.stderr.on("data", (chunk) => (output += chunk));
  const [, origin, token] = await outputMatch(child, /listening (http:\/\/127\.0\.0\.1:\d+) token (\S+)/, "the test host", {
    seen: (chunk) => (output += chunk),
  });

  // `ms` bounds the whole exchange; a call that holds by design names its own.
  async function request(method, route, body, headers = {}, ms = defaultLimitMs) {
    const response = await fetchWithin(origin + route, {
      method,
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json", ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
    }, ms);
    const text = await response.text();
    let json = null;
    try {
      json = text ? JSON.parse(text) : null;
    } catch {}
    return { status: response.status, text, json };
  }

  return {
    origin,
    token,
    folder,
    database: path.join(folder, "mirtoai.db"),
    exited: exitPromise,
    /** The exit code within `ms`; a host that does not end is killed and the wait fails. */
    ended,
    output: () => output,
    invoke: (command, args = {}, window = "settings", { ms } = {}) =>
      request("POST", `/invoke/${command}`, args, { "x-parlune-window": window }, ms),
    control: (route, body, { ms } = {}) => request(route.startsWith("GET ") ? "GET" : "POST", route.replace(/^GET /, ""), body, {}, ms),
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      const code = await ended();
      if (!data) rmSync(folder, { recursive: true, force: true });
      return code;
    },
  };
}

/** A host whose first-run set-up counts as done, so the settings page opens on its frame. */
export async function startSetUpTestHost(binary, options = {}) {
  const host = await startTestHost(binary, options);
  const config = (await host.invoke("assistant_get")).json;
  await host.invoke("assistant_save", { config: { ...config, setupVersion: 1 } });
  return host;
}
