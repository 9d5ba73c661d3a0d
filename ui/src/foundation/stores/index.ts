// The account, preference, plan and knowledge stores of the overlay and settings
// pages; loading this module installs their event listeners for the page's whole life.
export * from "./account";
export * from "./audio-draft";
export * from "./interviews";
export * from "./knowledge";
export * from "./preferences";
export * from "./preparation-intent";
export * from "./profile-drafts";
