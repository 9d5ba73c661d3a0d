// The records the pages read and send, with their wire field names.
export type Locale = "en-US" | "id-ID";

export type AssistantMode =
  | "interview" | "meeting" | "teleprompter" | "technical" | "translate"
  | "sales" | "client" | "presentation" | "support" | "casual";

export interface AssistantConfig {
  profileId: string | null;
  sourceLanguage: string;
  answerLanguage: string;
  translationLanguage: string;
  translations: boolean;
  answerStyle: "natural" | "professional" | "direct";
  answerLength: "concise" | "balanced" | "detailed";
  mode: AssistantMode;
  accessMode: "ownKey" | "managedPreview";
  codingLanguage: string;
  interviewPlanId: string | null;
  knowledgeIds: string[];
  setupVersion: number;
  answerMode: "automatic" | "manual";
  generationLimit: number;
  transcriptionTerms: string[];
}

export type TranscriptionEngine = "openAi" | "groq" | "localWhisper";
export type ProviderId = "openAi" | "groq";
export type LocalWhisperModel = "tiny" | "base" | "small";

export interface AppPreferences {
  onboardingCompleted: boolean;
  onboardingStep: number;
  consentAccepted: boolean;
  saveTranscripts: boolean;
  retentionDays: number;
  micEnabled: boolean;
  transcriptionEngine: TranscriptionEngine;
  answerProvider: ProviderId;
  localWhisperModel: LocalWhisperModel;
  loopbackDevice: string | null;
  micDevice: string | null;
}

export interface ProviderKeyStatus {
  provider: ProviderId;
  hasKey: boolean;
}

export interface Profile {
  id: string;
  name: string;
  jobTitle: string;
  resumeContent: string;
  resumeDigest: string;
  jobDescription: string;
  notes: string;
  customInstructions: string;
  notesLanguage: string;
  answerLanguage: string;
  codingLanguage: string;
  createdAt: number;
  updatedAt: number;
}

export interface InterviewPlan {
  id: string;
  profileId: string;
  companyId: string | null;
  introductionScriptId: string | null;
  sessionMode?: AssistantMode;
  title: string;
  position: string;
  vacancy: string;
  stage: string;
  format: "online" | "onsite" | "phone";
  scheduledAt: number | null;
  timeZone: string;
  durationMinutes: number;
  location: string;
  meetingUrl: string;
  interviewer: string;
  notes: string;
  questions: string;
  followUp: string;
  status: "draft" | "scheduled" | "completed" | "cancelled";
  sourceLanguage: string;
  answerLanguage: string;
  translationLanguage: string;
  translations: boolean;
  answerStyle: AssistantConfig["answerStyle"];
  answerLength: AssistantConfig["answerLength"];
  preparation: Array<"profile" | "company" | "questions" | "audio">;
  createdAt: number;
  updatedAt: number;
}

export interface CompanyProfile {
  id: string;
  name: string;
  location: string;
  website: string;
  industry: string;
  about: string;
  products: string;
  researchNotes: string;
  sourceUrls: string[];
  researchedOn: string;
  createdAt: number;
  updatedAt: number;
}

export interface AccountStatus {
  configured: boolean;
  signedIn: boolean;
  email: string | null;
  verificationEmail: string | null;
  retryAfterSeconds: number;
}

/** The core's error record, exactly as it was serialised. */
export interface AppErrorRecord {
  code: string;
  messageId: string;
  details?: string;
}

export type SettingsPage =
  | "account" | "guide" | "workspace" | "history" | "providers" | "hotkeys" | "appearance"
  | "privacy" | "diagnostics" | "profile" | "audio" | "teleprompter" | "interviews";

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** The update cycle's phase; `store` is wire vocabulary only, the core never sets it. */
export type UpdatePhase = "store" | "idle" | "checking" | "current" | "available" | "waiting" | "downloading" | "installing" | "error";

/** Whether the data opened for saving at the start; `savingOff` says why not. */
export interface DataState {
  savingOff?: "folderFull" | "folderReadOnly" | "damaged" | null;
  /** Where the damaged file's copy is kept. */
  damagedCopy?: string | null;
}

/** The update status: every key always present. */
export interface UpdateStatus {
  currentVersion: string;
  availableVersion: string | null;
  notes: string;
  phase: UpdatePhase;
  progress: number;
  message: string | null;
}

/** A support ticket of the signed-in account, as the service lists it. */
export interface SupportTicket {
  id: string;
  number: string;
  subject: string;
  category: string;
  status: string;
  contact: string | null;
  createdAt: string;
  updatedAt: string;
  queuePosition: number | null;
  unread: number;
  revision: number;
}

export interface SupportMessage {
  id: string;
  author: string;
  body: string;
  createdAt: string;
  event?: string | null;
}

export interface SupportDetail {
  ticket: SupportTicket;
  messages: SupportMessage[];
}

/** A new ticket: the request id is made once per submission and kept across its retries. */
export interface SupportCreate {
  requestId: string;
  subject: string;
  category: string;
  body: string;
  contact: string;
  contactConsent: boolean;
}

/** A reference document of a profile. */
export type KnowledgeKind = "project" | "product" | "sop" | "presentation" | "reference";

export interface KnowledgeDocument {
  id: string;
  updatedAt: number;
  profileId: string;
  title: string;
  kind: KnowledgeKind;
  content: string;
}

/** A local speech model: whether it is on disk, can run here, and its download. */
export interface LocalModelStatus {
  model: string;
  installed: boolean;
  cpuSupported: boolean;
  downloading?: boolean;
  downloadedBytes?: number;
  downloadBytes?: number;
}

/** A teleprompter script of a profile. */
export interface TeleprompterScript {
  id: string;
  profileId: string;
  title: string;
  position: string;
  company: string;
  vacancy: string;
  content: string;
  selected: boolean;
  createdAt: number;
  updatedAt: number;
}

/** A suggested change to a profile field, drawn from a stored session. */
export interface ProfileReview {
  id: string; profileId: string; sessionId: string; messageId: number;
  field: "notes" | "resumeDigest" | "jobTitle"; before: string; after: string; evidence: string; profileRevision: number;
}

/** A stored session, as the history lists it. */
export interface SessionRecord { id: string; profileId: string; title: string; startedAt: number; endedAt: number | null; interrupted: boolean; saveTranscript: boolean }
/** A history search result: the session with its profile, company, mode and bookmark count. */
export interface HistoryEntry { session: SessionRecord; profileName: string; companyName: string; mode: string | null; bookmarkCount: number }
/** One stored message of a session, with its timings. */
export interface MessageRecord { id: number; role: string; content: string; turnSeq: number; createdAt: number; sttMs: number | null; ttftMs: number | null; totalMs: number | null; model: string | null }
/** One page of the history search. */
export interface HistoryQuery {
  text: string;
  profileId: string | null;
  companyId: string | null;
  mode: string | null;
  bookmarkedOnly: boolean;
  offset: number;
}

// Practice
export interface PracticeAnalysis { analysisId: string; fingerprint: string; requirementIds: string[]; topics: string[] }
export interface PracticeRecording { answer: string; delivery: PracticeDelivery }
export interface PracticeQuestionSet { questions: string[]; standardQuestions: boolean }
export interface PracticeDelivery {
  durationMs: number;
  speakingMs: number;
  longPauses: number;
}
export interface PracticeTurn {
  question: string;
  answer: string;
  delivery: PracticeDelivery | null;
}
export type PracticeVerdict = "answersQuestion" | "partial" | "notAnswering";
export interface PracticeFeedbackItem {
  verdict: PracticeVerdict | null;
  strength: string;
  improvement: string;
  evidence: string | null;
}
export interface PracticeFeedback {
  items: PracticeFeedbackItem[];
}
export interface PracticeSetup {
  language: string;
  focus: string;
  position: string;
  company: string;
  profileId: string | null;
  planId: string | null;
  analysis: PracticeAnalysis | null;
}
export interface PracticeRun {
  id: string;
  startedAt: number;
  setup: PracticeSetup;
  turns: PracticeTurn[];
  previous: { turn: number; answer: string }[];
  feedback: PracticeFeedback | null;
}
export interface PracticeRunSummary {
  id: string;
  position: string;
  company: string;
  startedAt: number;
  answerCount: number;
}
export interface PracticeBankQuestion {
  id: string;
  question: string;
  company: string;
  position: string;
  stage: string;
}

// Job analysis
export type RequirementStatus = "supported" | "clarify" | "unverified";
export interface AnalysisParagraph { id: string; text: string }
export interface AnalysisSnapshot {
  ruleVersion: number;
  planId: string;
  profileId: string;
  profileName: string;
  position: string;
  stage: string;
  language: string;
  profile: AnalysisParagraph[];
  vacancy: AnalysisParagraph[];
}
export interface AnalysisEvidence { paragraphId: string; quote: string }
export interface AnalysisRequirement {
  id: string;
  requirement: string;
  status: RequirementStatus;
  explanation: string;
  question: string;
  vacancyEvidence: AnalysisEvidence;
  profileEvidence: AnalysisEvidence[];
}
export interface AnalysisOutput { scopeNote: string; requirements: AnalysisRequirement[] }
export interface JobAnalysis {
  id: string;
  fingerprint: string;
  createdAt: number;
  snapshot: AnalysisSnapshot;
  output: AnalysisOutput;
  selectedIds: string[];
}
export interface JobAnalysisView {
  profileName: string;
  fingerprint: string | null;
  issue: string | null;
  analysis: JobAnalysis | null;
}
export interface AnalysisRequest { planId: string; language: string; requestId: string; force: boolean }
export interface AnalysisSelection { planId: string; language: string; analysisId: string; fingerprint: string; selectedIds: string[] }

// Company research
export interface ResearchCitation { start: number; end: number; title: string; url: string }
export interface CompanyResearchReport {
  companyId: string;
  report: string;
  citations: ResearchCitation[];
  researchedOn: string;
  model: string;
  inputTokens?: number | null;
  outputTokens?: number | null;
  searchCalls: number;
}

// Meeting items and session details
export type MeetingItemKind = "decision" | "action" | "question";
export interface MeetingItem {
  id: string;
  sessionId: string;
  kind: MeetingItemKind;
  text: string;
  owner: string;
  dueDate: string;
  done: boolean;
  reviewed: boolean;
  references: number[];
  updatedAt: number;
}
export interface OpenMeetingAction { item: MeetingItem; session: SessionRecord }
export interface TranscriptCorrection { messageId: number; originalText: string; revision: number; updatedAt: number }
export interface AnswerSources { messageId: number; sources: RetrievedPassage[] }
export interface SessionDetails {
  sessionId: string;
  bookmarkedMessageIds: number[];
  corrections: TranscriptCorrection[];
  items: MeetingItem[];
  answerSources: AnswerSources[];
}

// Reminders
export interface InterviewReminder { planId: string; enabled: boolean; minutesBefore: number }

// Profile token budget
export interface TokenLimitState { count: number; limit: number; isOver: boolean; isWarning: boolean }
export interface ProfileTokenBudget {
  resume: TokenLimitState;
  jobDescription: TokenLimitState;
  notes: TokenLimitState;
  customInstructions: TokenLimitState;
  total: TokenLimitState;
  isValid: boolean;
}

// Session presets
export interface SessionPreset {
  id: string;
  name: string;
  config: AssistantConfig;
  transcriptionEngine: TranscriptionEngine | null;
  answerProvider: ProviderId | null;
  localWhisperModel: LocalWhisperModel | null;
}

// One tutorial video of the managed service's list, as the service names its fields.
export interface TutorialVideo {
  id: string;
  category: string;
  title_id: string;
  title_en: string;
  description_id: string;
  description_en: string;
  locale: string;
}

// Guide and privacy
export interface GuideProgress { tourId: string | null; cursor: number; skipped: number[]; revision: number }
export interface PrivacyState { version: string; accepted: boolean; sharing: boolean; sharedCount: number; sharingSince: string | null }

// Windows and hotkeys
export interface WindowMode { stealth: boolean; clickThrough: boolean; hidden: boolean; bgOpacity: number }
export interface OverlayDockState { docked: boolean; leftEdge: boolean }
export type HotkeyAction =
  | "forceAnswer" | "screenSolve" | "cancelGeneration" | "regenerate" | "toggleGhost" | "temporaryInteractive"
  | "toggleHidden" | "scrollUp" | "scrollDown" | "moveUp" | "moveDown" | "moveLeft" | "moveRight"
  | "increaseOpacity" | "decreaseOpacity" | "increaseTextSize" | "decreaseTextSize";
export interface HotkeyBinding { action: HotkeyAction; combo: string; defaultCombo: string }
export interface HotkeyConflict { action: HotkeyAction; requestedCombo: string; errorMessage: string; suggestedAlternative: string }
export interface HotkeyUpdateResult { success: boolean; conflicts: HotkeyConflict[]; bindings: HotkeyBinding[] }

// The live session
export interface SessionMetrics {
  localTranscription: boolean;
  generationEnabled: boolean;
  paused: boolean;
  transcribing: boolean;
  modelLoading: boolean;
  sttRequests: number;
  sttCompleted: number;
  emptyTranscripts: number;
  sttErrors: number;
  lastTranscriptEmpty: boolean;
  queuedAudioMs: number;
  localProcessingRatio: number | null;
  localMergedSegments: number;
  backpressurePaused: boolean;
  backpressureReady: boolean;
  generationJobs: number;
  generationLimit: number;
  generationPhase: string;
  lastSttMs: number | null;
  lastFirstTokenMs: number | null;
  finalizing: boolean;
  localSegments: number;
  localAudioMs: number;
  audioSubmittedMs: number;
  generationRequests: number;
  usageReports: number;
  inputTokens: number;
  cachedInputTokens: number;
  outputTokens: number;
  sttP50Ms: number | null;
  sttP95Ms: number | null;
  firstTokenP50Ms: number | null;
  firstTokenP95Ms: number | null;
  answerP50Ms: number | null;
  answerP95Ms: number | null;
}

export interface RetrievedPassage {
  citation: string;
  documentId: string;
  title: string;
  excerpt: string;
  paragraph: number;
}

// Audio test, capture-protection check, résumé import
export interface AudioProbeResult { peakRms: number; detected: boolean; finished: boolean; device: string }
export interface StealthTestResult { passed: boolean; details: string }
export interface CvImportResult { text: string; resumeDigest: string; tokenEstimate: number; sourceName: string }

// Community links the core kept after its checks (empty when not offered)
export interface SocialLinks { discord: string; whatsapp: string; telegram: string }
