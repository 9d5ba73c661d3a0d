// Every wait of a page run has a bound, so that a failure names what it waited
// for instead of hanging until ctest ends the whole run. The default is
// generous: it catches a hang, never a slow machine under load.
export const defaultLimitMs = 30_000;

/** Settles as `promise` does, or rejects naming `what` once `ms` have passed. */
export function within(promise, what, ms = defaultLimitMs) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no end within ${ms} ms`)), ms);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

/** fetch whose whole exchange, the body included, ends within `ms`. */
export async function fetchWithin(url, init = {}, ms = defaultLimitMs) {
  const signal = init.signal ? AbortSignal.any([init.signal, AbortSignal.timeout(ms)]) : AbortSignal.timeout(ms);
  try {
    return await fetch(url, { ...init, signal });
  } catch (error) {
    if (error?.name === "TimeoutError") throw new Error(`${init.method ?? "GET"} ${url}: no answer within ${ms} ms`);
    throw error;
  }
}

/** The first truthy value `probe` gives, asked every `everyMs`, within `ms`. */
export async function until(probe, what, { ms = defaultLimitMs, everyMs = 50 } = {}) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() >= deadline) throw new Error(`${what}: not within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
}

/** A promise of the child's exit code, taken at once so that no exit is missed. */
export function exitOf(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once("exit", (code) => resolve(code)));
}

/**
 * The exit code of a child within `ms`; one that does not end is killed and
 * the wait fails naming `what`.
 */
export async function exited(child, what, ms = defaultLimitMs) {
  try {
    return await within(exitOf(child), `${what} to exit`, ms);
  } catch (error) {
    child.kill("SIGKILL");
    throw error;
  }
}

/**
 * The match of `pattern` in what the child writes on its standard output;
 * fails when the child ends first or nothing matches within `ms`. `seen`
 * gets every chunk, for reports.
 */
export function outputMatch(child, pattern, what, { ms = defaultLimitMs, seen = () => {} } = {}) {
  let output = "";
  return within(
    new Promise((resolve, reject) => {
      child.stdout.on("data", (chunk) => {
        output += chunk;
        seen(chunk);
        const match = pattern.exec(output);
        if (match) resolve(match);
      });
      child.once("exit", (code) => reject(new Error(`${what} ended with ${code}: ${output}`)));
    }),
    `${what} to start`,
    ms,
  ).catch((error) => {
    if (child.exitCode === null) child.kill("SIGKILL");
    throw error;
  });
}

/** A Node server listening on a free loopback port; its port. */
export async function listenOnLoopback(server, what = "a loopback server") {
  await within(new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", resolve);
  }), `${what} to listen`);
  return server.address().port;
}
