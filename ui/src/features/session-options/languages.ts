// Languages are stored by their English name; Indonesian pages show their own
// name for the twenty that have one.
import type { Locale } from "../../foundation/client/records";

const indonesianNames: Readonly<Record<string, string>> = {
  English: "Inggris", Indonesian: "Indonesia", Japanese: "Jepang", Mandarin: "Mandarin", Korean: "Korea",
  Spanish: "Spanyol", French: "Prancis", German: "Jerman", Arabic: "Arab", Hindi: "Hindi", Portuguese: "Portugis",
  Russian: "Rusia", Italian: "Italia", Dutch: "Belanda", Thai: "Thailand", Vietnamese: "Vietnam", Malay: "Melayu",
  Turkish: "Turki", Javanese: "Jawa", Sundanese: "Sunda",
};

export function languageDisplayName(name: string, locale: Locale): string {
  return locale === "id-ID" ? (indonesianNames[name] ?? name) : name;
}
