// The 22 guided tours, in the guide's order. Workflow tours take their title and
// description from the modes table; every tour's steps come from the step table.
import type { AssistantMode, SettingsPage } from "../../foundation/client/records";
import { modeEntry } from "../session-options/modes";
import { featureChoice, stepTable, type GuideGate, type GuideSurface, type GuideView, type StepId } from "./steps";

export type TourGroup = "Fitur" | "Persiapan" | "Kontrol";
export const tourGroups: readonly TourGroup[] = ["Fitur", "Persiapan", "Kontrol"];

export interface GuideStep {
  id: StepId;
  /** Indonesian title when a tour words it its own way; else the step table's. */
  title?: string;
  surface: GuideSurface;
  target: string;
  page?: SettingsPage;
  view?: GuideView;
  optional: boolean;
  gate?: GuideGate;
}

export interface GuideTour {
  id: string;
  title: string;
  description: string;
  group: TourGroup;
  mode?: AssistantMode;
  steps: GuideStep[];
}

type StepSpec = StepId | [StepId, { optional?: boolean; gate?: GuideGate; title?: string }];

function step(spec: StepSpec): GuideStep {
  const [id, extra] = typeof spec === "string" ? [spec, {}] : spec;
  const info = stepTable[id];
  return {
    id, surface: info.surface, target: info.target, page: info.page, view: info.view, optional: extra.optional === true, gate: extra.gate, title: extra.title,
  };
}

const optional = (id: StepId, gate?: GuideGate): StepSpec => [id, { optional: true, gate }];
const gated = (id: StepId, gate: GuideGate): StepSpec => [id, { gate }];

function workflowTour(id: string, mode: AssistantMode, steps: StepSpec[], own: Partial<GuideTour> = {}): GuideTour {
  const entry = modeEntry(mode);
  const title = own.title ?? entry.label;
  // The first step's title names the mode: "Pilih Interview teknis" also for Screen Solve.
  const modeTitle = `Pilih ${entry.label}`;
  return {
    id, title, description: own.description ?? entry.description, group: "Fitur", mode,
    steps: steps.map((spec) => (spec === "mode" || (Array.isArray(spec) && spec[0] === "mode")
      ? step(["mode", { gate: "mode", title: modeTitle }]) : step(spec))),
  };
}

const tour = (id: string, group: TourGroup, title: string, description: string, steps: StepSpec[]): GuideTour =>
  ({ id, group, title, description, steps: steps.map(step) });

const modeGate: StepSpec = gated("mode", "mode");
const answer: StepSpec = gated("connection", "answer");
const transcription: StepSpec = gated("transcription", "transcription");
const check: StepSpec = gated("check", "ready");
const ready: StepSpec = gated("ready", "mode");
const planStep: StepSpec = ["plan", { optional: true, title: "Rencana interview" }];
const spoken = (middle: StepSpec[]): StepSpec[] =>
  [modeGate, ...middle, answer, transcription, optional("audio"), "languages", check, "header", ready];
const templated: StepSpec[] = [
  modeGate, optional("references"), answer, transcription, optional("audio"), "languages",
  optional("select-references"), check, "header", ready,
];

export const tours: readonly GuideTour[] = [
  workflowTour("interview", "interview", spoken([optional("profile"), planStep])),
  workflowTour("meeting", "meeting", [
    modeGate, optional("connection", "answer"), transcription, optional("audio"), "languages", check, "header",
    "finish-meeting", optional("meeting-history"), ready,
  ]),
  workflowTour("teleprompter", "teleprompter", [
    gated("profile", "profile"), gated("script-profile", "profile"), gated("script", "script"), "playback", gated("read", "mode"),
  ]),
  workflowTour("technical", "technical", [
    modeGate, optional("profile"), planStep, answer, transcription, optional("audio"), "languages", check, "header",
    ["screen", { optional: true, title: "Bantuan soal di layar" }], ready,
  ]),
  workflowTour("translate", "translate", spoken([])),
  workflowTour("sales", "sales", templated),
  workflowTour("client", "client", templated),
  workflowTour("presentation", "presentation", templated),
  workflowTour("support", "support", templated),
  workflowTour("casual", "casual", spoken([])),
  workflowTour("screen-solve", "technical", [
    modeGate, ["connection", { gate: "vision", title: "Hubungkan API untuk gambar" }], transcription, optional("audio"), check,
    ["screen", { title: "Kirim layar saat diperlukan" }], ready,
  ], { title: "Screen Solve", description: "Siapkan analisis soal dari layar." }),
  tour("profiles", "Persiapan", "Profil & pengetahuan pribadi", "Fakta, CV, dan impor dari AI lain.", [gated("profile", "profile"), "facts", "use"]),
  tour("references", "Persiapan", "Referensi sesi", "Produk, SOP, proyek, dan materi.", [gated("profile", "profile"), optional("references"), "select"]),
  tour("plans", "Persiapan", "Rencana & jadwal interview", "Lowongan, perkenalan, pengingat.", [
    gated("profile", "profile"), ["plan", { title: "Buat rencana" }], "schedule", "prepare",
  ]),
  tour("companies", "Persiapan", "Profil & riset perusahaan", "Simpan riset yang sudah ditinjau.", ["company", "research"]),
  tour("audio", "Persiapan", "Audio & transkripsi", "Pastikan suara benar-benar masuk.", [transcription, optional("audio"), "mic", "status"]),
  tour("connections", "Persiapan", "Koneksi & pilihan AI", "Transkripsi dan jawaban terpisah.", [optional("connection", "answer"), transcription, "models"]),
  tour("presets", "Persiapan", "Preset sesi", "Gunakan ulang pengaturan pilihan.", ["languages", "preset", "apply"]),
  tour("history", "Kontrol", "Riwayat & hasil rapat", "Cari, koreksi, tandai, ekspor.", ["retention", "search", "edit"]),
  tour("overlay", "Kontrol", "Overlay & perlindungan", "Atur, pindah, ciutkan, pulihkan.", ["appearance", "move", "quick", optional("dock")]),
  tour("shortcuts", "Kontrol", "Pintasan", "Kontrol cepat dari keyboard.", ["hotkeys"]),
  tour("privacy", "Kontrol", "Privasi & pemakaian", "Pahami pemrosesan data dan pemakaian.", ["privacy", "usage"]),
];

export const tourById = (id: string | null | undefined): GuideTour | undefined => tours.find((t) => t.id === id);

/** The step's `data-guide` target, tab and wording, with the managed-access changes applied. */
export function resolvedStep(tour: GuideTour, step: GuideStep, managed: boolean) {
  const info = stepTable[step.id];
  const alt = managed ? info.managed : undefined;
  const target = alt?.target ?? step.target;
  return {
    ...step,
    target: target === featureChoice ? `feature-${tour.mode ?? tour.id}` : target,
    page: step.surface === "settings" ? alt?.page ?? step.page : undefined,
    idTitle: alt?.id.title ?? step.title ?? info.id.title,
    idText: alt?.id.text ?? info.id.text,
    enTitle: alt?.en.title ?? info.en.title,
    enText: alt?.en.text ?? info.en.text,
  };
}

export type ResolvedStep = ReturnType<typeof resolvedStep>;
