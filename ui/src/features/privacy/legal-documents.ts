// The three policy documents the consent screens link to, in both languages.
// They describe what this program does; the support tab is the contact.
export type LegalDocumentKey = "terms" | "privacy" | "sharing";

export interface LegalSection {
  headingId: string;
  headingEn: string;
  bodyId: string;
  bodyEn: string;
}

export interface LegalDocument {
  key: LegalDocumentKey;
  titleId: string;
  titleEn: string;
  sections: LegalSection[];
}

const section = (headingId: string, headingEn: string, bodyId: string, bodyEn: string): LegalSection => ({ headingId, headingEn, bodyId, bodyEn });

export const legalDocuments: readonly LegalDocument[] = [
  {
    key: "terms",
    titleId: "Ketentuan Penggunaan",
    titleEn: "Terms of Use",
    sections: [
      section("Pengelola dan kontak", "Operator and contact",
        "Parlune dikelola oleh pembuatnya. Pertanyaan tentang ketentuan ini dapat dikirim melalui tab Bantuan CS di Pengaturan.",
        "Parlune is operated by its maker. Questions about these terms can be sent through the Contact support tab in Settings."),
      section("Akun dan akses", "Accounts and access",
        "Layanan akun memerlukan masuk dengan email atau Google. Anda menjaga kerahasiaan akses ke perangkat dan akun Anda; keluar akun menghapus sesi di perangkat ini.",
        "Account services require signing in with e-mail or Google. You keep access to your device and account to yourself; signing out removes the session from this device."),
      section("Penggunaan percakapan", "Conversation use",
        "Parlune mendengarkan mikrofon dan audio komputer hanya selama sesi berjalan. Anda bertanggung jawab memperoleh izin peserta percakapan bila diperlukan.",
        "Parlune listens to the microphone and the computer's audio only while a session runs. You are responsible for obtaining the participants' permission where required."),
      section("Hasil AI", "AI output",
        "Saran jawaban dibuat oleh model bahasa dan bisa keliru. Periksa sebelum Anda memakainya; keputusan tetap milik Anda.",
        "Answer suggestions are written by a language model and can be wrong. Check them before you use them; the decisions stay yours."),
      section("Materi dan pembatasan", "Materials and restrictions",
        "Unggah hanya CV, dokumen dan referensi yang berhak Anda gunakan. Jangan memakai Parlune untuk merekam orang lain tanpa dasar yang sah.",
        "Upload only CVs, documents and references you are entitled to use. Do not use Parlune to record others without a lawful basis."),
      section("Penghentian, perubahan, dan sengketa", "Suspension, changes, and disputes",
        "Akses layanan akun dapat dihentikan bila disalahgunakan. Perubahan ketentuan membawa versi baru yang perlu Anda setujui lagi. Hubungi Bantuan CS lebih dulu bila ada keberatan.",
        "Account services may be suspended when misused. A change of these terms brings a new version you are asked to accept again. Contact support first with any objection."),
    ],
  },
  {
    key: "privacy",
    titleId: "Kebijakan Privasi",
    titleEn: "Privacy Policy",
    sections: [
      section("Bantuan pengguna", "Customer support",
        "Untuk pertanyaan privasi, permintaan akses atau penghapusan, gunakan tab Bantuan CS di Pengaturan.",
        "For privacy questions and requests to access or delete data, use the Contact support tab in Settings."),
      section("Pengendali data", "Data controller",
        "Pembuat Parlune mengendalikan data yang diterima layanan akunnya. Data yang hanya ada di perangkat Anda tetap di bawah kendali Anda.",
        "The maker of Parlune controls the data its account service receives. Data that stays on your device remains under your control."),
      section("Audio dan fitur online", "Audio and online features",
        "Audio ditangkap saat sesi berjalan. Mesin transkripsi online menerima audio; permintaan jawaban AI mengirim transkrip, profil dan referensi yang Anda pilih. Mesin lokal memproses audio di perangkat.",
        "Audio is captured while a session runs. Online transcription receives audio; AI answer requests send the transcript, profile and the references you chose. The local engine processes audio on the device."),
      section("Data di perangkat", "Data on your device",
        "Riwayat sesi, profil, rencana wawancara dan pengaturan disimpan di perangkat. Anda dapat mematikan penyimpanan transkrip, mengatur retensi, atau menghapus semua data di bagian Privasi.",
        "Session history, profiles, interview plans and settings are kept on the device. You can turn off saving transcripts, set retention, or delete all data in the Privacy section."),
      section("Berbagi transkrip", "Transcript sharing",
        "Berbagi transkrip adalah pilihan terpisah yang mati sampai Anda menyalakannya. Rinciannya ada di Persetujuan Berbagi Transkrip.",
        "Transcript sharing is a separate choice that stays off until you turn it on. The details are in the Transcript Sharing Consent."),
      section("Penerima dan pemrosesan lintas negara", "Recipients and international processing",
        "Penyedia transkripsi dan model bahasa yang Anda pakai menerima data yang diperlukan untuk permintaannya dan dapat memprosesnya di luar negara Anda.",
        "The transcription and language-model providers you use receive the data their requests need and may process it outside your country."),
      section("Akses, keamanan, dan hak pengguna", "Access, security, and your rights",
        "Kunci dan sesi akun disimpan di penyimpanan kredensial sistem. Anda dapat meminta salinan atau penghapusan data akun melalui Bantuan CS.",
        "Keys and the account session are kept in the system's credential store. You can ask for a copy or the deletion of account data through Contact support."),
    ],
  },
  {
    key: "sharing",
    titleId: "Persetujuan Berbagi Transkrip",
    titleEn: "Transcript Sharing Consent",
    sections: [
      section("Pilihan Anda", "Your choice",
        "Berbagi bersifat opsional dan tidak membatasi fitur. Bila aktif, transkrip sesi wawancara atau teknis yang selesai dikirim untuk menyusun bank pertanyaan Parlune.",
        "Sharing is optional and does not limit any feature. When it is on, the transcript of a finished interview or technical session is sent to build Parlune's question library."),
      section("Isi kiriman", "What is sent",
        "Hanya teks transkrip akhir sesi itu, dengan perusahaan, posisi, tahap, bahasa dan waktu mulainya. Tidak pernah audio, saran jawaban AI, tangkapan layar, profil, CV, dokumen, atau teks sementara. Sesi rapat tidak pernah dibagikan.",
        "Only the session's final transcript text, with its company, position, stage, language and start time. Never audio, AI answer suggestions, screen captures, the profile, CVs, documents or interim text. Meeting sessions are never shared."),
      section("Pemeriksaan dan penyimpanan", "Review and retention",
        "Kiriman diperiksa untuk menyusun pertanyaan. Transkrip mentah dihapus setelah 30 hari. Bila persetujuan berubah selama sesi, sesi itu tidak dikirim.",
        "Submissions are reviewed to build questions. Raw transcripts are deleted after 30 days. When the consent changes during a session, that session is not sent."),
      section("Menarik persetujuan", "Withdrawal",
        "Matikan berbagi kapan saja di Pengaturan Privasi; sesi berikutnya tidak dikirim. Di sana Anda juga dapat menghapus semua kiriman yang masih tersimpan.",
        "Turn sharing off at any time in Privacy settings; later sessions are not sent. There you can also delete every submission still kept."),
    ],
  },
];
