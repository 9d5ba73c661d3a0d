import { describe, expect, it } from "vitest";
import table from "./platform-words.json";

describe("the platform words", () => {
  it.each(Object.entries(table))("%s has both columns in both languages, and the Linux one names no Windows part", (_, columns) => {
    for (const column of ["windows", "linux"] as const) {
      expect(columns[column].id.length * columns[column].en.length).toBeGreaterThan(0);
    }
    expect(`${columns.linux.id} ${columns.linux.en}`).not.toMatch(/Windows|WDA_|Credential Manager/);
  });
});
