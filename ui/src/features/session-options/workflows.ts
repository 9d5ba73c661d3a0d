// The five workflows the modes are grouped into; a group's first mode is its default.
import type { AssistantMode } from "../../foundation/client/records";

export interface Workflow {
  id: "interview" | "meeting" | "translate" | "teleprompter" | "conversation";
  label: string;
  description: string;
  modes: readonly AssistantMode[];
}

export const workflows: readonly Workflow[] = [
  { id: "interview", label: "Interview", description: "Interview umum atau teknis", modes: ["interview", "technical"] },
  { id: "meeting", label: "Catat rapat", description: "Transkrip dan tindak lanjut", modes: ["meeting"] },
  { id: "translate", label: "Terjemahan", description: "Terjemahkan ucapan sumber", modes: ["translate"] },
  { id: "teleprompter", label: "Teleprompter", description: "Baca naskah tanpa AI", modes: ["teleprompter"] },
  {
    id: "conversation", label: "Asisten percakapan", description: "Pilih template tanggapan",
    modes: ["casual", "sales", "client", "presentation", "support"],
  },
];

export const workflowOf = (mode: AssistantMode): Workflow => workflows.find((w) => w.modes.includes(mode)) ?? workflows[0];

/** The mode a group choice leads to: the current one when the group lists it, else the group's first. */
export const modeForWorkflow = (workflow: Workflow, current: AssistantMode): AssistantMode =>
  workflow.modes.includes(current) ? current : workflow.modes[0];
