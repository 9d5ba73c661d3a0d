// Starts the real parlune_test_host on a fresh data folder and talks to it as
// the page and the test controls do; a Node server plays both AI providers'
// key checks (200 for the accepted key, 401 otherwise).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { within } from "./browser.mjs";

export async function startProviderPeer(acceptedKey = "sk-test") {
  const requests = [];
  const server = createServer((req, res) => {
    requests.push({ path: req.url, authorization: req.headers.authorization ?? null });
    const known = req.url === "/v1/models" || req.url === "/openai/v1/models";
    const ok = known && req.headers.authorization === `Bearer ${acceptedKey}`;
    res.writeHead(ok ? 200 : 401, { "content-type": "application/json" });
    res.end(ok ? '{"object":"list","data":[]}' : '{"error":{"message":"Invalid API key"}}');
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;
  return { origin, requests, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function startTestHost(binary, { env = {}, data } = {}) {
  const folder = data ?? mkdtempSync(path.join(tmpdir(), "parlune-e2e-"));
  const child = spawn(binary, ["--data", folder, "--port", "0"], { env: { ...process.env, ...env }, stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
  const listening = new Promise((resolve, reject) => {
    const onData = (chunk) => {
      output += chunk;
      const match = /listening (http:\/\/127\.0\.0\.1:\d+) token (\S+)/.exec(output);
      if (match) resolve({ origin: match[1], token: match[2] });
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("exit", (code) => reject(new Error(`test host ended with ${code} before listening: ${output}`)));
  });
  // A host that stops answering is killed, and its output tells what it was doing.
  const killAfter = (error) => {
    child.kill("SIGKILL");
    throw new Error(`${error.message}; killed. Its output:\n${output.slice(-4000)}`);
  };
  const { origin, token } = await within(listening, 60_000, "the test host's listening line").catch(killAfter);

  async function request(method, route, body, headers = {}) {
    const response = await fetch(origin + route, {
      method,
      headers: { authorization: `Bearer ${token}`, "content-type": "application/json", ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(60_000),
    });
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
    exited,
    output: () => output,
    invoke: (command, args = {}, window = "settings") => request("POST", `/invoke/${command}`, args, { "x-parlune-window": window }),
    control: (route, body) => request(route.startsWith("GET ") ? "GET" : "POST", route.replace(/^GET /, ""), body),
    async stop() {
      if (child.exitCode === null) child.kill("SIGTERM");
      const code = await within(exited, 20_000, "the test host after SIGTERM").catch(killAfter);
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
