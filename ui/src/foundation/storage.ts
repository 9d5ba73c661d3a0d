// The pages' shared local storage. Reads fall back to the default when a key
// is missing, holds bad JSON or storage is unavailable; failed writes are ignored.
export function readRaw(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

export function writeRaw(key: string, value: string): void {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage full or unavailable: the page keeps working from memory.
  }
}

export function removeKey(key: string): void {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // Unavailable storage has nothing to remove.
  }
}

export function readJson(key: string): unknown {
  const raw = readRaw(key);
  if (raw === null) return undefined;
  try {
    return JSON.parse(raw);
  } catch {
    return undefined;
  }
}

export function writeJson(key: string, value: unknown): void {
  writeRaw(key, JSON.stringify(value));
}

export function storedKeys(): string[] {
  try {
    return Object.keys(window.localStorage);
  } catch {
    return [];
  }
}

/** Another window changed local storage. */
export function onStorageChange(handler: (key: string, value: string | null) => void): () => void {
  const listener = (event: StorageEvent) => {
    if (event.key !== null) handler(event.key, event.newValue);
  };
  window.addEventListener("storage", listener);
  return () => window.removeEventListener("storage", listener);
}

/** A data wipe removes the user settings of the pages: every key under "mirtoai_" or "mirtoai:". */
export function removeUserSettingKeys(): void {
  for (const key of storedKeys()) {
    if (key.startsWith("mirtoai_") || key.startsWith("mirtoai:")) removeKey(key);
  }
}
