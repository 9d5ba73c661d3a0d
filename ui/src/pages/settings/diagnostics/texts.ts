// English of the diagnostics section's texts.
export const diagnosticsTexts: Record<string, string> = {
  DIAGNOSTIK: "DIAGNOSTICS",
  "Periksa sebelum percakapan.": "Check before your conversation.",
  "Verifikasi perlindungan tangkapan layar pada perangkat ini.": "Verify capture protection on this device.",
  "Pemakaian AI": "AI usage",
  "Uji perlindungan layar": "Screen protection test",
  "Jalankan pengujian": "Run self-test",
  "Menguji…": "Testing…",
  "Perlindungan ini berlaku untuk tangkapan layar standar. Kamera eksternal dan perangkat capture fisik tetap dapat melihat layar.":
    "Protection applies to standard screen capture. External cameras and hardware capture devices can still see the screen.",
};
