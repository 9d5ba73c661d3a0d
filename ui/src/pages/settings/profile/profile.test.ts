import { describe, expect, it } from "vitest";
import type { Profile } from "../../../foundation/client/records";
import { mergeImportedProfile, parseImportedProfile } from "./ai-import";
import { budgetLine } from "./budget";
import { importablePath, insideZone } from "./import-zone";

const imported = {
  format: "quarel.profile.v1", name: "Ana", jobTitle: "Engineer", resumeDigest: "Go at Acme", jobDescription: "",
  notes: "", customInstructions: "",
};
const json = (value: unknown) => JSON.stringify(value);

describe("a profile pasted from another AI", () => {
  it("is accepted plain or fenced and refused with the message for what is wrong", () => {
    const cases: [string, string][] = [
      [json(imported), "ok"],
      ["```JSON\n" + json(imported) + "\n```", "ok"],
      ["  ```\n" + json(imported) + "```  ", "ok"],
      ["x".repeat(40001), "Teks terlalu panjang. Gunakan hasil JSON ringkas dari prompt."],
      ["{name: 'Ana'}", "Format belum sesuai. Tempel hanya hasil JSON dari prompt."],
      [json([imported]), "Hasil harus berupa satu profil JSON."],
      ["null", "Hasil harus berupa satu profil JSON."],
      [json({ ...imported, format: "quarel.profile.v2" }), "Gunakan format quarel.profile.v1 dari prompt yang disediakan."],
      [json({ ...imported, email: "a@b" }), "Ada kolom yang tidak dikenali. Gunakan format dari prompt."],
      [json({ ...imported, notes: undefined }), "Kolom Pengetahuan tambahan harus berupa teks."],
      [json({ ...imported, jobTitle: 7 }), "Kolom Posisi tujuan harus berupa teks."],
      [json({ ...imported, name: ` ${"n".repeat(200)} ` }), "ok"],
      [json({ ...imported, name: "n".repeat(201) }), "Kolom Nama terlalu panjang. Ringkas dahulu."],
      [json({ ...imported, resumeDigest: "  ", notes: "" }), "Belum ada fakta atau pengalaman untuk ditambahkan."],
    ];
    for (const [text, outcome] of cases) {
      let got = "ok";
      try {
        parseImportedProfile(text);
      } catch (failure) {
        got = (failure as Error).message;
      }
      expect(got, text.slice(0, 60)).toBe(outcome);
    }
  });

  it("adds its facts once, after an empty line, and never replaces a name or role", () => {
    const draft = { name: "Budi", jobTitle: "", resumeContent: "From the CV", resumeDigest: "", jobDescription: "", notes: " Led X ",
      customInstructions: "" } as Profile;
    const result = parseImportedProfile(json({ ...imported, notes: "Shipped Y" }));
    const once = mergeImportedProfile(draft, result);
    expect(once).toMatchObject({ name: "Budi", jobTitle: "Engineer", resumeDigest: "From the CV\n\nGo at Acme", notes: "Led X\n\nShipped Y",
      resumeContent: "From the CV" });
    expect(mergeImportedProfile(once, result)).toEqual(once);
    const other = parseImportedProfile(json({ ...imported, resumeDigest: "Python at Beta" }));
    expect(mergeImportedProfile(once, other).resumeDigest).toBe("From the CV\n\nGo at Acme\n\nPython at Beta");
  });
});

describe("the document import zone", () => {
  it("takes exactly one document of a known type", () => {
    expect(importablePath(["/home/a/CV.PDF"])).toBe("/home/a/CV.PDF");
    expect(importablePath(["/home/a/cv.md"])).toBe("/home/a/cv.md");
    expect(importablePath(["/home/a/cv.doc"])).toBeNull();
    expect(importablePath(["/a.pdf", "/b.pdf"])).toBeNull();
    expect(importablePath([])).toBeNull();
  });

  it("tests physical drag positions against its rectangle, edges included", () => {
    const rect = { left: 100, top: 50, right: 300, bottom: 150 };
    const cases: [number, number, boolean][] = [[200, 100, true], [600, 300, true], [601, 300, false], [199, 100, false], [400, 99, false]];
    for (const [x, y, inside] of cases) expect(insideZone({ x, y }, 2, rect), `${x},${y}`).toBe(inside);
  });
});

describe("the context budget line", () => {
  it("counts in the locale's digits, warns from 5,400 and marks an invalid budget", () => {
    const budget = (count: number, isValid = true) => ({ total: { count, limit: 6000 }, isValid });
    expect(budgetLine("id-ID", null)).toEqual({ text: "Konteks maks. 6.000 token", over: false, warning: false });
    expect(budgetLine("en-US", budget(5399))).toEqual({ text: "Context 5,399 / 6,000 tokens", over: false, warning: false });
    expect(budgetLine("id-ID", budget(5400))).toMatchObject({ text: "Konteks 5.400 / 6.000 token", warning: true });
    expect(budgetLine("en-US", budget(3000, false))).toMatchObject({ over: true });
  });
});
