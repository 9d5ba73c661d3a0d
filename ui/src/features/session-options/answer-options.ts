// The choices of an answer's style and length, shared by the session controls
// and the plan form. "Ringkas" is also the overlay's "Summarize", so the length
// labels are chosen by language directly.
import type { AssistantConfig } from "../../foundation/client/records";

export const answerStyles: ReadonlyArray<{ value: AssistantConfig["answerStyle"]; label: string }> = [
  { value: "natural", label: "Natural" },
  { value: "professional", label: "Profesional" },
  { value: "direct", label: "Langsung" },
];

export const answerLengths: ReadonlyArray<{ value: AssistantConfig["answerLength"]; id: string; en: string }> = [
  { value: "concise", id: "Ringkas", en: "Concise" },
  { value: "balanced", id: "Seimbang", en: "Balanced" },
  { value: "detailed", id: "Rinci", en: "Detailed" },
];

export const answerModes: ReadonlyArray<{ value: AssistantConfig["answerMode"]; label: string }> = [
  { value: "automatic", label: "Otomatis" },
  { value: "manual", label: "Manual" },
];
