import { describe, expect, it } from "vitest";
import { countText } from "./plural";

const scripts = { id: "naskah", one: "script", other: "scripts" };

describe("countText", () => {
  it.each([
    ["en-US", 0, "0 scripts"],
    ["en-US", 1, "1 script"],
    ["en-US", 2, "2 scripts"],
    ["id-ID", 1, "1 naskah"],
    ["id-ID", 5, "5 naskah"],
  ] as const)("%s, %i → %s", (locale, count, text) => {
    expect(countText(locale, count, scripts)).toBe(text);
  });
});
