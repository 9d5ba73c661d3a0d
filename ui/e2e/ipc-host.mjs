// A static host for the built pages with the content-security policy the
// program sends, speaking the local IPC contract with scripted answers.
import { createHash, randomBytes } from "node:crypto";
import { readFileSync, readdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";
import { listenOnLoopback } from "./support/bounded.mjs";

const contentTypes = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".css": "text/css",
  ".svg": "image/svg+xml",
  ".png": "image/png",
  ".woff2": "font/woff2",
};

function files(dir, prefix = "") {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name);
    return statSync(full).isDirectory() ? files(full, `${prefix}/${name}`) : [`${prefix}/${name}`];
  });
}

/** The configured policy plus a script directive naming the six scripts by hash. */
function policy(dist, origin) {
  const hashes = files(dist)
    .filter((f) => f.endsWith(".js"))
    .map((f) => `'sha256-${createHash("sha256").update(readFileSync(path.join(dist, f))).digest("base64")}'`);
  return [
    "default-src 'self'",
    `connect-src ipc: ${origin}`,
    "img-src 'self' data:",
    "media-src 'self' blob:",
    "style-src 'self' 'unsafe-inline'",
    "font-src 'self'",
    "base-uri 'none'",
    "form-action 'none'",
    "object-src 'none'",
    ["script-src", "'self'", ...hashes].join(" "),
  ].join("; ");
}

const isFile = (full) => statSync(full, { throwIfNoEntry: false })?.isFile() ?? false;

// As the program answers: the path, the path + ".html", the path + "/index.html", else the overlay page.
function lookup(dist, pathname) {
  const asked = path.join(dist, path.normalize(pathname));
  if (asked.startsWith(dist + path.sep)) {
    for (const candidate of [asked, `${asked}.html`, path.join(asked, "index.html")]) if (isFile(candidate)) return candidate;
  }
  return path.join(dist, "index.html");
}

/** answers: command -> (args) => result; a thrown object is answered as the core's error record. */
/** The assistant configuration of a user on their own key who finished the set-up. */
export const ownKeyConfig = {
  profileId: null, sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", mode: "interview", accessMode: "ownKey", codingLanguage: "Python",
  interviewPlanId: null, knowledgeIds: [], setupVersion: 1, answerMode: "automatic", generationLimit: 0, transcriptionTerms: [],
};

/**
 * The answers the pages' frames ask for as they start, for a signed-out user
 * with an OpenAI key: the settings page's dashboard and header, the session
 * mirror and the window mode.
 */
export function startUpAnswers({ config = ownKeyConfig, locale = () => "en-US" } = {}) {
  return {
    installation_locale: locale, installation_marker: () => "133000000000000000",
    assistant_get: () => config, assistant_save: (args) => args.config,
    account_status: () => ({ configured: true, signedIn: false, email: null, verificationEmail: null, retryAfterSeconds: 0 }),
    preferences_get: () => ({
      onboardingCompleted: true, onboardingStep: 4, consentAccepted: false, saveTranscripts: true, retentionDays: 30, micEnabled: false,
      transcriptionEngine: "openAi", answerProvider: "openAi", localWhisperModel: "base", loopbackDevice: null, micDevice: null,
    }),
    secret_status: () => [{ provider: "openAi", hasKey: true }, { provider: "groq", hasKey: false }],
    get_window_mode: () => ({ stealth: false, clickThrough: false, hidden: false, bgOpacity: 0.88 }),
    get_session_metrics: () => ({ generationEnabled: false }),
    hotkeys_get: () => ({ bindings: [], conflicts: [] }),
    profile_list: () => [], interview_list: () => [], company_list: () => [], session_list: () => [],
    teleprompter_list: () => [], resolve_close_request: () => null, set_unsaved_changes: () => null,
    set_interface_locale: () => null,
    updates_status: () => ({ currentVersion: "0.2.51", availableVersion: null, notes: "", phase: "idle", progress: 0, message: null }),
  };
}

export async function startIpcHost(dist, answers) {
  const token = randomBytes(16).toString("hex");
  const calls = [];
  const server = createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (req.method === "POST" && url.pathname.startsWith("/invoke/")) {
      const command = decodeURIComponent(url.pathname.slice("/invoke/".length));
      let body = "";
      req.on("data", (chunk) => (body += chunk));
      req.on("end", () => {
        if (req.headers.authorization !== `Bearer ${token}`) {
          res.writeHead(401).end();
          return;
        }
        calls.push({ command, window: req.headers["x-parlune-window"], args: JSON.parse(body || "{}") });
        const answer = answers[command];
        if (!answer) {
          res.writeHead(404, { "Content-Type": "text/plain" }).end(`command ${command} not found`);
          return;
        }
        let status = 200;
        let result;
        try {
          result = answer(JSON.parse(body || "{}"));
        } catch (error) {
          status = 422;
          result = error;
        }
        res.writeHead(status, { "Content-Type": "application/json" }).end(JSON.stringify(result ?? null));
      });
      return;
    }
    if (url.pathname === "/events") {
      if (url.searchParams.get("token") !== token) {
        res.writeHead(401).end();
        return;
      }
      res.writeHead(200, { "Content-Type": "text/event-stream", "Cache-Control": "no-cache" });
      res.write(": connected\n\n");
      return;
    }
    const full = lookup(dist, url.pathname);
    const type = contentTypes[path.extname(full)];
    const headers = { "Content-Type": type };
    if (type === "text/html") headers["Content-Security-Policy"] = policy(dist, origin);
    res.writeHead(200, headers).end(readFileSync(full));
  });
  const origin = `http://127.0.0.1:${await listenOnLoopback(server, "the IPC host")}`;
  return {
    origin,
    token,
    calls,
    close: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}
