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

/** Every language offered, by its stored English name, in the order shown. */
export const languages: readonly string[] = [
  "English", "Indonesian", "Japanese", "Mandarin", "Korean", "Spanish", "French", "German", "Arabic", "Hindi", "Portuguese",
  "Russian", "Italian", "Dutch", "Thai", "Vietnamese", "Malay", "Turkish", "Polish", "Ukrainian", "Swedish", "Danish",
  "Norwegian", "Finnish", "Czech", "Romanian", "Greek", "Hebrew", "Bengali", "Tamil", "Telugu", "Urdu", "Persian", "Filipino",
  "Swahili", "Afrikaans", "Bulgarian", "Croatian", "Slovak", "Slovenian", "Serbian", "Bosnian", "Macedonian", "Albanian",
  "Hungarian", "Estonian", "Latvian", "Lithuanian", "Icelandic", "Catalan", "Galician", "Basque", "Welsh", "Maltese",
  "Luxembourgish", "Belarusian", "Armenian", "Georgian", "Azerbaijani", "Kazakh", "Uzbek", "Tajik", "Mongolian", "Nepali",
  "Sinhala", "Burmese", "Khmer", "Lao", "Javanese", "Sundanese", "Haitian Creole", "Somali", "Yoruba", "Hausa", "Amharic",
  "Pashto", "Punjabi", "Gujarati", "Marathi", "Kannada", "Malayalam",
];

/** The names a search matches: the English one and, where it has one, the Indonesian one. */
export const searchableName = (name: string) => [name, indonesianNames[name]].filter(Boolean).join(" ");
