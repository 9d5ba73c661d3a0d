// The profile and interview plan the runs against parlune_fake_ai share: a
// backend engineer with Go and PostgreSQL in the CV and the vacancy, and the
// analysis answer that finds one supported and one to clarify.
export const profile = {
  id: "7d1f6c2e-3b4a-4c5d-8e9f-0a1b2c3d4e5f", name: "Ana Putri", jobTitle: "Backend Engineer", resumeContent: "",
  resumeDigest: "Built Go services at Acme.\n\nTuned PostgreSQL queries for billing.", jobDescription: "", notes: "",
  customInstructions: "", notesLanguage: "English", answerLanguage: "English", codingLanguage: "Go", createdAt: 1, updatedAt: 1,
};

export const plan = {
  id: "9e8d7c6b-5a4f-4e3d-8c2b-1a0f9e8d7c6b", sessionMode: "interview", profileId: profile.id, companyId: null,
  introductionScriptId: null, title: "Interview | Backend", position: "Backend Engineer",
  vacancy: "Strong Go experience required.\n\nPostgreSQL tuning is a plus.", stage: "HR", format: "online", scheduledAt: null,
  timeZone: "UTC", durationMinutes: 60, location: "", meetingUrl: "", interviewer: "", notes: "", questions: "", followUp: "",
  status: "draft", sourceLanguage: "English", answerLanguage: "English", translationLanguage: "Indonesian", translations: false,
  answerStyle: "natural", answerLength: "balanced", preparation: [], createdAt: 1, updatedAt: 1,
};

const evidence = (paragraphId, quote) => ({ paragraphId, quote });

/** The model's analysis of the plan: Go supported, PostgreSQL tuning to clarify. */
export const analysisReply = (scopeNote) => ({
  scopeNote,
  requirements: [
    { id: "x", requirement: "Go services", status: "supported", explanation: "Named in the profile.", question: "",
      vacancyEvidence: evidence("v0", "Strong Go experience"), profileEvidence: [evidence("p0", "Built Go services")] },
    { id: "x", requirement: "PostgreSQL tuning", status: "clarify", explanation: "Queries, not tuning.", question: "Which tuning?",
      vacancyEvidence: evidence("v1", "PostgreSQL tuning"), profileEvidence: [evidence("p1", "Tuned PostgreSQL queries")] },
  ],
});
