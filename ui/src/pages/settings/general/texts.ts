// English of the general section's texts.
export const generalTexts: Record<string, string> = {
  "Bahasa dan preferensi aplikasi.": "Language and app preferences.",
  "Bahasa aplikasi": "App language",
  "Mode akses & persiapan": "Access & setup",
  Buka: "Open",
};
