// The live-session store: its state and setters, the answer's generation steps
// and the copilot-event reducer.
export * from "./state";
export { bufferTokenDelta, cancelGeneration, completeGeneration, failGeneration, generationFailedText, maxScreenResults, resetSession, startGeneration, setFrameClock } from "./generation";
export type { FrameClock } from "./generation";
export { dispatchCopilotEvent, firstCodePoints, maxPartialLength, maxTranscriptLog, normaliseSessionState } from "./reducer";
