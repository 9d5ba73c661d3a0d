// The guided tours' steps: each step id always points at the same control of
// one page. Titles and bodies are given in both languages; a few steps speak of
// signing in instead of keys and engines under managed access.
import type { SettingsPage } from "../../foundation/client/records";
import { platformTextIn } from "../../foundation/platform/platform-words";

export type GuideSurface = "settings" | "overlay";
export type GuideGate = "mode" | "profile" | "answer" | "vision" | "script" | "transcription" | "ready";
export type GuideView = "references" | "companies";

interface Wording {
  title: string;
  text: string;
}

export interface StepInfo {
  surface: GuideSurface;
  /** The `data-guide` value to highlight; "feature-choice" stands for "feature-" + the tour's mode. */
  target: string;
  page?: SettingsPage;
  view?: GuideView;
  id: Wording;
  en: Wording;
  /** The wording under managed access, where it differs. */
  managed?: { id: Wording; en: Wording; page?: SettingsPage; target?: string };
}

const settings = (page: SettingsPage, target: string, id: Wording, en: Wording, extra: Partial<StepInfo> = {}): StepInfo =>
  ({ surface: "settings", page, target, id, en, ...extra });
const overlay = (target: string, id: Wording, en: Wording, extra: Partial<StepInfo> = {}): StepInfo =>
  ({ surface: "overlay", target, id, en, ...extra });

export const featureChoice = "feature-choice";

export const stepTable = {
  mode: settings("workspace", featureChoice,
    { title: "Pilih", text: "Pilih jenis sesi yang disorot. Pilihan ini disimpan tanpa memulai audio." },
    { title: "Choose a session", text: "Select the highlighted session type. This saves your choice without starting audio." }),
  profile: settings("profile", "profiles",
    { title: "Siapkan profil", text: "Pilih atau buat profil, tinjau faktanya, lalu simpan dan gunakan. Pisahkan orang dan peran yang berbeda ke profil masing-masing." },
    { title: "Prepare your profile", text: "Choose or create a profile, review its facts, then save and use it. Keep different people and roles in separate profiles." }),
  plan: settings("interviews", "interview-plans",
    { title: "Rencana interview", text: "Pilih jenis sesi, profil, perusahaan, konteks, dan jadwal. Simpan sebelum menyiapkan sesi." },
    { title: "Create a plan", text: "Choose the session type, profile, company, context and schedule. Save before preparing the session." }),
  connection: settings("providers", "connections",
    { title: "Hubungkan jawaban AI", text: platformTextIn("guideConnect", "id-ID") },
    { title: "Connect AI", text: platformTextIn("guideConnect", "en-US") },
    {
      managed: {
        page: "account", target: "account",
        id: { title: "Masuk ke layanan AI Parlune", text: "Masuk ke akun Parlune untuk memakai layanan AI terkelola. Tidak ada key yang perlu dihubungkan. Tur tidak mengirim audio atau gambar." },
        en: { title: "Sign in to the Parlune AI service", text: "Sign in to your Parlune account to use the managed AI service. No key needs to be connected. The tour does not send audio or images." },
      },
    }),
  transcription: settings("audio", "transcription",
    { title: "Pilih transkripsi", text: "Pilih model lokal atau layanan online Anda. Unduh model lokal atau hubungkan layanan yang dipilih di Koneksi AI. Audio belum dimulai." },
    { title: "Choose transcription", text: "Choose a local model or your online service. Download the local model or connect the selected service in AI connection. Audio has not started." },
    {
      managed: {
        page: "audio", target: "audio-devices",
        id: { title: "Periksa audio untuk transkripsi", text: "Transkripsi berjalan lewat layanan AI Parlune setelah Anda masuk. Pilih audio yang ingin ditranskripsi. Audio belum dimulai." },
        en: { title: "Check audio for transcription", text: "Transcription runs through the Parlune AI service once you are signed in. Choose the audio to transcribe. Audio has not started." },
      },
    }),
  audio: settings("audio", "audio-devices",
    { title: "Periksa audio masuk", text: "Samakan output yang dipilih dengan panggilan atau video Anda. Simpan, putar suara, lalu jalankan uji tangkap. Uji ini tidak memakai AI." },
    { title: "Check incoming audio", text: "Match the selected output with your call or video. Save, play sound and run the capture test. This test does not use AI." }),
  languages: settings("workspace", "session-defaults",
    { title: "Atur bahasa & jawaban", text: "Atur bahasa sumber, jawaban, dan terjemahan. Matikan terjemahan bila tidak perlu. Jawaban manual hanya berjalan saat diminta." },
    { title: "Set languages and responses", text: "Set the source, answer and translation languages. Turn translation off when unnecessary. Manual responses only run when requested." }),
  check: settings("workspace", "session-launch",
    { title: "Periksa kesiapan sesi", text: "Tinjau kartu kesiapan dan gunakan tautannya untuk melengkapi yang kurang. Tur tidak memulai sesi." },
    { title: "Review session readiness", text: "Review the readiness card and use its links to resolve anything missing. The tour does not start the session." },
    {
      managed: {
        id: { title: "Periksa kesiapan sesi", text: "Tinjau kartu kesiapan: akun Parlune harus masuk dan audio dipilih. Gunakan tautannya untuk melengkapi yang kurang. Tur tidak memulai sesi." },
        en: { title: "Review session readiness", text: "Review the readiness card: your Parlune account must be signed in and audio chosen. Use its links to resolve anything missing. The tour does not start the session." },
      },
    }),
  header: overlay("overlay-context",
    { title: "Kontrol langsung di header", text: "Akses sesi, bahasa, dan profil di sini. Perubahan berlaku untuk permintaan berikutnya. Mengganti profil mengakhiri sesi sebelumnya." },
    { title: "Controls in the header", text: "Access sessions, languages and profiles here. Changes apply to the next request. Changing profiles ends the previous session." },
    {
      managed: {
        id: { title: "Kontrol langsung di header", text: "Akses sesi, bahasa, dan profil di sini. Jawaban datang dari layanan AI Parlune. Perubahan berlaku untuk permintaan berikutnya. Mengganti profil mengakhiri sesi sebelumnya." },
        en: { title: "Controls in the header", text: "Access sessions, languages and profiles here. Answers come from the Parlune AI service. Changes apply to the next request. Changing profiles ends the previous session." },
      },
    }),
  ready: overlay("overlay-play",
    { title: "Siap mencoba sendiri", text: "Tur berhenti sebelum Play. Play memulai penangkapan. Stop membatalkan pekerjaan yang belum selesai; Jeda menghentikan audio sementara. Selesai menutup panduan ini." },
    { title: "Ready to try", text: "The tour stops before Play. Play starts capture. Stop cancels unfinished work; Pause temporarily pauses audio. Finish closes this guide." }),
  "finish-meeting": overlay("overlay-footer",
    { title: "Stop atau akhiri & rangkum", text: "Stop membatalkan pekerjaan yang belum selesai. Akhiri & rangkum memproses audio terakhir dan meminta rangkuman bila AI tersedia." },
    { title: "Stop or finish and summarize", text: "Stop cancels unfinished work. Finish and summarize processes the last audio and requests a summary when AI is available." },
    {
      managed: {
        id: { title: "Stop atau akhiri & rangkum", text: "Stop membatalkan pekerjaan yang belum selesai. Akhiri & rangkum memproses audio terakhir dan meminta rangkuman dari layanan AI Parlune selama akun Anda masuk." },
        en: { title: "Stop or finish and summarize", text: "Stop cancels unfinished work. Finish and summarize processes the last audio and requests a summary from the Parlune AI service while you are signed in." },
      },
    }),
  "meeting-history": settings("history", "history",
    { title: "Tinjau hasil rapat", text: "Buka sesi tersimpan beserta hasil rapatnya. Tinjau keputusan, tugas, penanggung jawab, tenggat, dan sumber. Riwayat teks harus aktif agar bisa ditinjau nanti." },
    { title: "Review meeting results", text: "Open a saved session and its meeting results. Review decisions, tasks, owners, deadlines and sources. Text history must be enabled for later review." }),
  "script-profile": settings("teleprompter", "script-profile",
    { title: "Pilih pemilik naskah", text: "Pilih profil tersimpan. Naskah menjadi milik profil itu sehingga orang dan peran yang berbeda tetap terpisah." },
    { title: "Choose the script owner", text: "Choose a saved profile. Scripts belong to that profile so different people and roles remain separate." }),
  script: settings("teleprompter", "script-library",
    { title: "Tulis & simpan naskah", text: "Buat naskah, isi dengan teks Anda sendiri, lalu simpan. AI bersifat opsional. Pilih Gunakan di overlay untuk naskah tersimpan." },
    { title: "Write and save a script", text: "Create a script, enter your own text and save. AI is optional. Select Use in overlay for a saved script." }),
  playback: settings("teleprompter", "script-playback",
    { title: "Atur cara membaca", text: "Atur ukuran teks, kecepatan, dan gulir otomatis atau catatan diam. Teks bergulir masuk dari tepi bawah." },
    { title: "Set reading controls", text: "Set text size, speed and automatic scrolling or static notes. Scrolling text enters from the bottom edge." }),
  read: overlay("overlay-play",
    { title: "Baca dari overlay", text: "Pilih naskah dari header. Play dan Jeda mengatur gulir tanpa AI. Ulangi mengembalikan posisi baca ke awal." },
    { title: "Read from the overlay", text: "Choose a script from the header. Play and Pause control scrolling without AI. Restart resets the reading position." }),
  screen: overlay("overlay-screen",
    { title: "Bantuan soal di layar", text: "Setelah sesi dimulai, Screen Solve mengirim tangkapan layar untuk dianalisis. Tur ini tidak pernah mengambil tangkapan layar." },
    { title: "Analyze the screen when needed", text: "After you start a session, Screen Solve sends a screenshot for analysis. The tour never takes a screenshot." },
    {
      managed: {
        id: { title: "Bantuan soal di layar", text: "Setelah sesi dimulai, Screen Solve mengirim tangkapan layar ke layanan AI Parlune untuk dianalisis selama akun Anda masuk. Tur ini tidak pernah mengambil tangkapan layar." },
        en: { title: "Analyze the screen when needed", text: "After you start a session, Screen Solve sends a screenshot to the Parlune AI service for analysis while you are signed in. The tour never takes a screenshot." },
      },
    }),
  references: settings("profile", "profile-references",
    { title: "Pilih referensi", text: "Pilih profil tersimpan dan buka Referensi. Tambahkan materi Anda, tinjau, lalu simpan. Pilih dokumennya lagi di Referensi sesi." },
    { title: "Prepare references", text: "Select a saved profile and open References. Add your materials, review them and save. Select the documents again in Session references." },
    { view: "references" }),
  "select-references": settings("workspace", "session-defaults",
    { title: "Gunakan referensi tersimpan", text: "Pilih hingga tiga dokumen milik profil aktif. Kutipan yang relevan dipilih di perangkat Anda saat Anda meminta AI." },
    { title: "Use saved references", text: "Select up to three documents belonging to the active profile. Relevant excerpts are selected on your device when you request AI." }),
  select: settings("workspace", "session-defaults",
    { title: "Pilih referensi untuk sesi", text: "Aktifkan profil yang tepat, lalu pilih dokumen tersimpan di Referensi sesi. Klik kutipan sumber untuk melihat petikannya; kutipan tidak menjamin ketepatan." },
    { title: "Select session references", text: "Activate the right profile, then choose saved documents in Session references. Click a source citation to inspect its excerpt; citations do not guarantee accuracy." }),
  facts: settings("profile", "profile-editor",
    { title: "Isi pengetahuan pribadi", text: "Impor CV, atau pakai Impor dari AI lain untuk menyalin prompt. Tinjau faktanya dan tambahkan pengalaman Anda sendiri sebelum menyimpan." },
    { title: "Review your knowledge", text: "Import a CV, or use Import from another AI to copy a prompt. Review the facts and add your own experience before saving." }),
  use: settings("profile", "profiles",
    { title: "Bedakan edit dan profil aktif", text: "Mengedit tidak otomatis mengganti profil aktif. Simpan dan gunakan profil yang dimaksud. Buat profil terpisah untuk peran dan orang lain." },
    { title: "Editing versus the active profile", text: "Editing does not automatically change your active profile. Save and use the intended profile. Create separate profiles for other roles and people." }),
  schedule: settings("interviews", "interview-plans",
    { title: "Jadwal & pengingat", text: "Atur tanggal dan status Terjadwal, lalu simpan. Pengingat berjalan selama Parlune terbuka. Ekspor ke kalender Anda untuk pengingat saat aplikasi tertutup." },
    { title: "Schedule and reminders", text: "Set a date and Scheduled status, then save. Reminders work while Parlune is open. Export to your calendar for reminders when it is closed." }),
  prepare: settings("interviews", "interview-plans",
    { title: "Persiapan & perkenalan", text: "Atur bahasa, pilih atau tulis perkenalan, dan tinjau daftar periksa. Simpan lalu siapkan sesi. Audio belum dimulai." },
    { title: "Prepare your session", text: "Set languages, select or write an introduction and review the checklist. Save and prepare the session. Audio has not started." }),
  company: settings("interviews", "interview-plans",
    { title: "Tambahkan perusahaan", text: "Isi nama perusahaan, lokasi, dan situs web yang benar." },
    { title: "Add a company", text: "Add the company name, location and correct website." },
    { view: "companies" }),
  research: settings("interviews", "interview-plans",
    { title: "Impor atau riset sendiri", text: "Impor memberi prompt untuk AI lain; riset web adalah permintaan AI yang Anda jalankan sendiri. Tinjau tanggal dan sumber sebelum menyimpan perusahaan." },
    { title: "Import or request research", text: "Import gives you a prompt for another AI; web research is an AI request you start yourself. Review dates and sources before saving the company." },
    {
      view: "companies",
      managed: {
        id: { title: "Impor atau riset sendiri", text: "Impor memberi prompt untuk AI lain; riset web adalah permintaan ke layanan AI Parlune yang Anda jalankan sendiri. Tinjau tanggal dan sumber sebelum menyimpan perusahaan." },
        en: { title: "Import or request research", text: "Import gives you a prompt for another AI; web research is a request to the Parlune AI service that you start yourself. Review dates and sources before saving the company." },
      },
    }),
  mic: settings("audio", "audio-devices",
    { title: "Mikrofon opsional", text: "Aktifkan agar suara Anda ikut ditranskripsi, lalu simpan. Audio sistem dan mikrofon menandai saluran tangkapan, bukan orang." },
    { title: "Optional microphone", text: "Enable it to transcribe your voice too, then save. System audio and microphone identify capture channels, not people." }),
  status: overlay("overlay-status",
    { title: "Baca indikator proses", text: "Header membedakan audio masuk, ucapan terdeteksi, transkripsi, antrean kerja, dan respons AI." },
    { title: "Read the activity indicators", text: "The header distinguishes incoming audio, detected speech, transcription, queued work and AI responses." }),
  models: overlay("overlay-model",
    { title: "Pilih model dari overlay", text: "Buka Model di overlay. Pilihan transkripsi dan jawaban terpisah dan selaras dengan pengaturan." },
    { title: "Change transcription and answers", text: "Open Model in the overlay. Transcription and answer choices are separate and synchronized with settings." },
    {
      managed: {
        target: "overlay-context",
        id: { title: "Layanan AI dari overlay", text: "Dengan layanan AI Parlune, transkripsi dan jawaban berjalan lewat akun Anda. Atur sesi, bahasa, dan profil dari header overlay." },
        en: { title: "The AI service from the overlay", text: "With the Parlune AI service, transcription and answers run through your account. Set sessions, languages and profiles from the overlay header." },
      },
    }),
  preset: settings("workspace", "presets",
    { title: "Simpan pengaturan sesi", text: "Atur profil, sesi, bahasa, dan referensi Anda. Simpan sebagai preset bernama. Kredensial tidak pernah ikut disimpan." },
    { title: "Save session preferences", text: "Set your profile, session, languages and references. Save a named preset. Credentials are never included." }),
  apply: settings("workspace", "presets",
    { title: "Gunakan preset", text: "Saat sesi berhenti, pilih preset lalu pilih Gunakan. Ini tidak memulai audio dan tidak mengubah izin privasi." },
    { title: "Use a preset", text: "With the session stopped, select a preset and choose Use. This does not start audio or override privacy permissions." }),
  retention: settings("privacy", "privacy",
    { title: "Aktifkan riwayat bila diperlukan", text: "Tinjau penyimpanan transkrip dan masa simpannya. Hanya sesi yang disimpan dengan riwayat teks aktif yang bisa ditinjau nanti." },
    { title: "Choose text history", text: "Review transcript storage and retention. Only sessions saved with text history enabled can be reviewed later." }),
  search: settings("history", "history",
    { title: "Cari sesi tersimpan", text: "Cari judul atau teks dan saring menurut profil, perusahaan, sesi, atau penanda. Pilih sesi untuk membukanya." },
    { title: "Find a saved session", text: "Search titles or text and filter by profile, company, session or bookmark. Select a session to open it." }),
  edit: settings("history", "history",
    { title: "Koreksi & tindak lanjut", text: "Koreksi tetap menyimpan transkrip asli. Membuat ulang jawaban atau rangkuman adalah permintaan AI yang Anda pilih. Tinjau tugas rapat dan ekspor beserta sumbernya." },
    { title: "Correct and follow up", text: "Corrections preserve the original transcript. Regenerating an answer or summary is an explicit AI request. Review meeting tasks and export with sources." }),
  appearance: settings("appearance", "appearance",
    { title: "Atur tampilan", text: "Atur ukuran teks baca dan transparansi. Perubahan tampilan tidak memulai sesi. Stealth juga tersedia di sini." },
    { title: "Adjust appearance", text: "Set reading text size and transparency. Appearance changes do not start a session. Stealth is also available here." }),
  move: overlay("overlay-drag",
    { title: "Geser & ubah ukuran", text: "Seret toolbar atas atau ubah ukuran dari tepi. Klik dua kali toolbar atau pilih Reset overlay untuk memulihkan posisinya." },
    { title: "Move and resize", text: "Drag the top toolbar or resize from an edge. Double-click the toolbar or choose Reset overlay to restore its position." }),
  quick: overlay("overlay-settings",
    { title: "Pengaturan cepat", text: "Buka roda gigi untuk kontrol tampilan, audio, dan pemakaian. Stealth tidak menjamin perlindungan dari setiap cara tangkap layar." },
    { title: "Quick settings", text: "Open the gear for display, audio and usage controls. Stealth cannot guarantee protection against every capture method." }),
  dock: overlay("overlay-dock",
    { title: "Ciutkan ke tepi", text: "Ini menyisakan tanda panah di tepi layar. Klik untuk memulihkan overlay. Menciutkan tidak menghentikan sesi." },
    { title: "Minimize to the screen edge", text: "This leaves a chevron at the edge. Click it to restore the overlay. Minimizing does not stop a session." }),
  hotkeys: settings("hotkeys", "hotkeys",
    { title: "Periksa pintasan", text: "Periksa pintasan yang terpasang dan bentroknya. Klik tembus meneruskan klik ke jendela di bawahnya; Buka overlay memulihkan interaksi." },
    { title: "Review keyboard shortcuts", text: "Check assigned shortcuts and conflicts. Click through passes clicks to the window underneath; Open overlay restores interaction." }),
  privacy: settings("privacy", "privacy",
    { title: "Penyimpanan & persetujuan", text: "Tinjau riwayat teks dan masa simpannya. Audio asli, tangkapan layar, dan dokumen tidak disimpan oleh aplikasi. Layanan online menerima data yang diperlukan fitur yang diminta." },
    { title: "Storage and consent", text: "Review text history and retention. Original audio, screenshots and documents are not saved by the app. Online services receive data required for the requested feature." }),
  usage: settings("diagnostics", "diagnostics",
    { title: "Lihat pemakaian", text: "Pemakaian menampilkan permintaan dan token yang dilaporkan; laporan yang belum lengkap tidak berarti nol. Jalankan uji perlindungan tangkap layar hanya bila Anda mau." },
    { title: "Review usage", text: "Usage shows reported requests and tokens; an incomplete report does not mean zero usage. Run capture protection tests only when you choose." },
    {
      managed: {
        id: { title: "Lihat pemakaian", text: "Pemakaian menampilkan permintaan dan token yang dilaporkan layanan AI Parlune untuk akun Anda; laporan yang belum lengkap tidak berarti nol. Jalankan uji perlindungan tangkap layar hanya bila Anda mau." },
        en: { title: "Review usage", text: "Usage shows the requests and tokens the Parlune AI service reported for your account; an incomplete report does not mean zero usage. Run capture protection tests only when you choose." },
      },
    }),
} satisfies Record<string, StepInfo>;

export type StepId = keyof typeof stepTable;
