import { expect, it } from "vitest";
import { buildDictionary } from "./dictionary";
import { translateSource } from "./translator";

it.each([
  { text: "Pilih profil dahulu.", locale: "en-US", shown: "Select a profile first." },
  { text: "Teks tanpa entri", locale: "en-US", shown: "Teks tanpa entri" },
  { text: "Berhenti", locale: "en-US", shown: "Stopped" },
  { text: "Interview teknis", locale: "id-ID", shown: "Wawancara teknis" },
  { text: "Interviewer dan interview", locale: "id-ID", shown: "Interviewer dan wawancara" },
  { text: "INTERVIEW", locale: "id-ID", shown: "INTERVIEW" },
] as const)("$text in $locale", ({ text, locale, shown }) => {
  expect(translateSource(text, locale)).toBe(shown);
});

it("keeps a screen's English over the message table's, and lets later maps win", () => {
  const dictionary = buildDictionary([{ Berhenti: "Stop", "Belum diisi": "Not provided" }, { "Belum diisi": "Not filled in" }]);
  expect(dictionary.get("Berhenti")).toBe("Stop");
  expect(dictionary.get("Belum diisi")).toBe("Not filled in");
  expect(dictionary.get("Mendengarkan")).toBe("Listening");
});
