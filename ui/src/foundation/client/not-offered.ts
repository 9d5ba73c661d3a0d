// The framework's refusal of a command the core does not register (yet). Both
// transports send exactly this text; loads that a page runs by itself treat it
// as "nothing here" instead of a failure to show.
export function isNotOffered(error: unknown, command: string): boolean {
  const text = typeof error === "string" ? error : error instanceof Error ? error.message : null;
  return text === `command ${command} not found`;
}

/** The call's answer, or the fallback when the core does not offer the command. */
export function unlessNotOffered<T>(command: string, call: Promise<T>, fallback: T): Promise<T> {
  return call.catch((error: unknown) => {
    if (isNotOffered(error, command)) return fallback;
    throw error;
  });
}
