// Every wait of a page run has a bound, so that a failure names what it waited
// for instead of hanging until ctest ends the whole run. The bounds are
// generous: they catch a hang, never a slow machine under load.

/** Resolves as `promise` does, or rejects naming `what` once `ms` have passed. */
export function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: nothing within ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/** fetch whose whole exchange, the body included, ends within `ms`. */
export async function fetchWithin(url, init = {}, ms = 30_000) {
  try {
    return await fetch(url, { ...init, signal: AbortSignal.timeout(ms) });
  } catch (error) {
    if (error?.name === "TimeoutError") throw new Error(`${init.method ?? "GET"} ${url}: no answer within ${ms / 1000} s`);
    throw error;
  }
}

/** The first truthy value `probe` gives, asked every `everyMs`, within `ms`. */
export async function until(probe, ms, what, everyMs = 50) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() >= deadline) throw new Error(`${what}: not within ${ms / 1000} s`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

/** The exit code of a child within `ms`; one that has not ended by then is killed. */
export function exited(child, ms, what) {
  const ended = child.exitCode !== null || child.signalCode !== null
    ? Promise.resolve(child.exitCode)
    : new Promise((resolve) => child.once("exit", (code) => resolve(code)));
  return within(ended, ms, what).catch((error) => {
    child.kill("SIGKILL");
    throw error;
  });
}

/**
 * The match of `pattern` in what the child writes on its standard output;
 * fails when the child ends first or nothing matches within `ms` (the child
 * is then killed). `seen` gets every chunk, for reports.
 */
export function outputMatch(child, pattern, ms, what, seen = () => {}) {
  let output = "";
  const matched = new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => {
      output += chunk;
      seen(chunk);
      const match = pattern.exec(output);
      if (match) resolve(match);
    });
    child.once("exit", (code) => reject(new Error(`${what} ended with ${code}: ${output}`)));
  });
  return within(matched, ms, what).catch((error) => {
    if (child.exitCode === null) child.kill("SIGKILL");
    throw error;
  });
}

/** A Node server listening on a free loopback port; its port. */
export async function listenOnLoopback(server, what) {
  await within(new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  }), 10_000, `${what} listening`);
  return server.address().port;
}
