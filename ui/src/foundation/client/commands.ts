// One thin function per command of the core, passing its fixed argument keys.
// Only start_session, profile_import_cv and main_window_privacy fill in defaults.
import type { Channel } from "./channel";
import { frameworkInvoke, invoke } from "./invoke";
import type {
  AccountStatus, AnalysisRequest, AnalysisSelection, AppPreferences, AssistantConfig, AssistantMode, AudioProbeResult,
  CompanyProfile, CompanyResearchReport, CvImportResult, DataState, GuideProgress, HistoryEntry, HistoryQuery,
  HotkeyUpdateResult, InterviewPlan, InterviewReminder, JobAnalysisView, KnowledgeDocument, LocalModelStatus,
  LocalWhisperModel, MeetingItem, MessageRecord, OpenMeetingAction, OverlayDockState, PracticeBankQuestion,
  PracticeFeedback, PracticeQuestionSet, PracticeRecording, PracticeRun, PracticeRunSummary, PracticeSetup,
  PracticeTurn, PrivacyState, Profile, ProfileReview, ProfileTokenBudget, ProviderId, ProviderKeyStatus,
  SessionDetails, SessionMetrics, SessionPreset, SessionRecord, SettingsPage, SocialLinks, StealthTestResult,
  SupportCreate, SupportDetail, SupportTicket, TeleprompterScript, TranscriptionEngine, TutorialVideo, UpdateStatus,
  WindowMode,
} from "./records";

// Application shell
export const installationMarker = () => frameworkInvoke<string>("installation_marker");
export const installationLocale = () => frameworkInvoke<string>("installation_locale");
export const setInterfaceLocale = (locale: string) => invoke<null>("set_interface_locale", { locale });
export const setUnsavedChanges = (dirty: boolean) => invoke<null>("set_unsaved_changes", { dirty });
export const resolveCloseRequest = (leave: boolean) => invoke<null>("resolve_close_request", { leave });

// Settings and credentials
export const preferencesGet = () => invoke<AppPreferences>("preferences_get");
export const preferencesSave = (preferences: AppPreferences) => invoke<null>("preferences_save", { preferences });
export const setAiEngines = (transcriptionEngine?: TranscriptionEngine, answerProvider?: ProviderId, localWhisperModel?: LocalWhisperModel) =>
  invoke<AppPreferences>("set_ai_engines", { transcriptionEngine, answerProvider, localWhisperModel });
export const assistantGet = () => invoke<AssistantConfig>("assistant_get");
export const assistantSave = (config: AssistantConfig) => invoke<AssistantConfig>("assistant_save", { config });
export const presetList = () => invoke<SessionPreset[]>("preset_list");
export const presetSave = (id: string, name: string) => invoke<SessionPreset>("preset_save", { id, name });
export const presetApply = (id: string) => invoke<null>("preset_apply", { id });
export const presetDelete = (id: string) => invoke<null>("preset_delete", { id });
export const secretStatus = () => invoke<ProviderKeyStatus[]>("secret_status");
export const secretConfigure = (provider: ProviderId) => invoke<null>("secret_configure", { provider });
export const secretTest = (provider: ProviderId) => invoke<null>("secret_test", { provider });
export const secretDelete = (provider: ProviderId) => invoke<null>("secret_delete", { provider });
export const openKeyPortal = (provider: ProviderId) => invoke<null>("open_key_portal", { provider });
export const guideGet = () => invoke<GuideProgress>("guide_get");
export const guideSave = (progress: GuideProgress) => invoke<GuideProgress>("guide_save", { progress });

// Audio capture and speech recognition
export const listAudioDevices = (kind: string) => invoke<string[]>("list_audio_devices", { kind });
export const setAudioDevice = (kind: string, deviceName?: string | null) => invoke<null>("set_audio_device", { kind, deviceName });
export const testAudioCapture = (device?: string | null) => invoke<AudioProbeResult>("test_audio_capture", { device });
export const autodetectLoopback = () => invoke<null>("autodetect_loopback");
export const calibrateEchoGate = () => invoke<null>("calibrate_echo_gate");
export const localModelsStatus = () => invoke<LocalModelStatus[]>("local_models_status");
export const downloadLocalModel = (model: LocalWhisperModel) => invoke<null>("download_local_model", { model });
export const cancelLocalModelDownload = () => invoke<null>("cancel_local_model_download");
export const deleteLocalModel = (model: LocalWhisperModel) => invoke<null>("delete_local_model", { model });

// Live session
export const startSession = (profileId: string, consentAccepted = false) => invoke<string>("start_session", { profileId, consentAccepted });
export const stopSession = () => invoke<null>("stop_session");
export const finishMeeting = () => invoke<null>("finish_meeting");
export const setSessionPaused = (paused: boolean) => invoke<null>("set_session_paused", { paused });
export const attachEvents = () => invoke<null>("attach_events");
export const getSessionMetrics = () => invoke<SessionMetrics>("get_session_metrics");
export const forceAnswer = () => invoke<null>("force_answer");
export const cancelGeneration = () => invoke<null>("cancel_generation");
export const steerAnswer = (direction: string, expectedTurn?: number | null) => invoke<null>("steer_answer", { direction, expectedTurn });
export const correctLastTranscript = (turnSeq: number, text: string) => invoke<null>("correct_last_transcript", { turnSeq, text });

// Overlay and desktop integration
export interface WindowModePatch { stealth?: boolean; clickThrough?: boolean; hidden?: boolean; bgOpacity?: number }
export const getWindowMode = () => invoke<WindowMode>("get_window_mode");
export const setWindowMode = (mode: WindowModePatch) => invoke<WindowMode>("set_window_mode", { ...mode });
export const mainWindowPrivacy = (enabled: boolean | null = null) => invoke<boolean>("main_window_privacy", { enabled });
export const showOverlay = () => invoke<null>("show_overlay");
export const showSettings = (page?: SettingsPage | null) => invoke<null>("show_settings", { page });
export const showPractice = (planId?: string | null) => invoke<null>("show_practice", { planId });
export const resetOverlayLayout = () => invoke<WindowMode>("reset_overlay_layout");
export const setOverlayDocked = (docked: boolean) => invoke<OverlayDockState>("set_overlay_docked", { docked });
export const hotkeysGet = () => invoke<HotkeyUpdateResult>("hotkeys_get");
export const hotkeysSet = (action: string, combo: string) => invoke<HotkeyUpdateResult>("hotkeys_set", { action, combo });
export const solveScreen = (monitor?: number | null) => invoke<string>("solve_screen", { monitor });
export const stealthSelfTest = () => invoke<StealthTestResult>("stealth_self_test");
export const stealthPatternReady = () => invoke<null>("stealth_pattern_ready");
export const appExit = () => invoke<null>("app_exit");

// Profiles and interview preparation
export const profileList = () => invoke<Profile[]>("profile_list");
export const profileGet = (id: string) => invoke<Profile>("profile_get", { id });
export const profileSave = (profile: Profile) => invoke<null>("profile_save", { profile });
export const profileDelete = (id: string) => invoke<null>("profile_delete", { id });
export const profileImportCv = (sourcePath: string | null = null) => invoke<CvImportResult>("profile_import_cv", { sourcePath });
export const profileTokenBudget = (profile: Profile) => invoke<ProfileTokenBudget>("profile_token_budget", { profile });
export const profileQuestions = (profile: Profile, language?: string | null) => invoke<string>("profile_questions", { profile, language });
export const profileReviewGenerate = (sessionId: string) => invoke<ProfileReview[]>("profile_review_generate", { sessionId });
export const profileReviewList = (sessionId: string) => invoke<ProfileReview[]>("profile_review_list", { sessionId });
export const profileReviewDecide = (id: string, value?: string | null) => invoke<null>("profile_review_decide", { id, value });
export const interviewList = () => invoke<InterviewPlan[]>("interview_list");
export const interviewSave = (plan: InterviewPlan) => invoke<null>("interview_save", { plan });
export const interviewDelete = (id: string) => invoke<null>("interview_delete", { id });
export const companyList = () => invoke<CompanyProfile[]>("company_list");
export const companySave = (company: CompanyProfile) => invoke<null>("company_save", { company });
export const companyDelete = (id: string) => invoke<null>("company_delete", { id });
export const companyResearch = (company: CompanyProfile) => invoke<CompanyResearchReport>("company_research", { company });
export const companyResearchCancel = () => invoke<null>("company_research_cancel");
export const researchOpenSource = (url: string) => invoke<null>("research_open_source", { url });
export const jobAnalysisGet = (planId: string, language: string) => invoke<JobAnalysisView>("job_analysis_get", { planId, language });
export const jobAnalysisStart = (request: AnalysisRequest) => invoke<JobAnalysisView>("job_analysis_start", { request });
export const jobAnalysisSelect = (selection: AnalysisSelection) => invoke<null>("job_analysis_select", { selection });
export const jobAnalysisCancel = (requestId: string) => invoke<null>("job_analysis_cancel", { requestId });
export const knowledgeList = (profileId: string) => invoke<KnowledgeDocument[]>("knowledge_list", { profileId });
export const knowledgeSave = (document: KnowledgeDocument) => invoke<null>("knowledge_save", { document });
export const knowledgeDelete = (id: string, profileId: string) => invoke<null>("knowledge_delete", { id, profileId });

// Practice and teleprompter
export const practicePlan = (planId: string) => invoke<PracticeSetup>("practice_plan", { planId });
export const practiceBank = (language: string, profileId?: string | null, add?: string | null, remove?: string | null) =>
  invoke<PracticeBankQuestion[]>("practice_bank", { profileId, language, add, remove });
export const practiceQuestions = (setup: PracticeSetup, selected: string[]) => invoke<PracticeQuestionSet>("practice_questions", { setup, selected });
export const practiceVoice = (language: string, question: string) => invoke<ArrayBuffer>("practice_voice", { language, question });
export const practiceRecord = (language: string, meter: Channel<number>) => invoke<PracticeRecording | null>("practice_record", { language, meter });
export const practiceFinish = () => invoke<null>("practice_finish");
export const practiceCancel = () => invoke<null>("practice_cancel");
export const practiceFollowUp = (language: string, focus: string, turns: PracticeTurn[], planned: string[]) =>
  invoke<string | null>("practice_follow_up", { language, focus, turns, planned });
export const practiceFeedback = (turns: PracticeTurn[], language: string) => invoke<PracticeFeedback>("practice_feedback", { turns, language });
export const practiceSaveRun = (run: PracticeRun) => invoke<null>("practice_save_run", { run });
export const practiceHistory = (profileId?: string | null, planId?: string | null) => invoke<PracticeRunSummary[]>("practice_history", { profileId, planId });
export const practiceGetRun = (id: string) => invoke<PracticeRun>("practice_get_run", { id });
export const practiceDeleteRun = (id: string) => invoke<null>("practice_delete_run", { id });
export const teleprompterList = (profileId: string) => invoke<TeleprompterScript[]>("teleprompter_list", { profileId });
export const teleprompterSave = (script: TeleprompterScript) => invoke<null>("teleprompter_save", { script });
export const teleprompterSelect = (profileId: string, id: string) => invoke<null>("teleprompter_select", { profileId, id });
export const teleprompterDelete = (profileId: string, id: string) => invoke<null>("teleprompter_delete", { profileId, id });
export const teleprompterVoiceFollow = (id: string, events: Channel<string | null>) => invoke<null>("teleprompter_voice_follow", { id, events });
export const teleprompterVoiceStop = (id: string) => invoke<null>("teleprompter_voice_stop", { id });

// History, meetings and reminders
export const sessionList = (profileId?: string | null) => invoke<SessionRecord[]>("session_list", { profileId });
export const sessionMessages = (sessionId: string) => invoke<MessageRecord[]>("session_messages", { sessionId });
export const sessionDetails = (sessionId: string) => invoke<SessionDetails>("session_details", { sessionId });
export const sessionRename = (sessionId: string, title: string) => invoke<null>("session_rename", { sessionId, title });
export const sessionDelete = (sessionId: string) => invoke<null>("session_delete", { sessionId });
export const sessionExportFile = (sessionId: string) => invoke<null>("session_export_file", { sessionId });
export const sessionExportMd = (sessionId: string) => invoke<string>("session_export_md", { sessionId });
export const historySearch = (query: HistoryQuery) => invoke<HistoryEntry[]>("history_search", { query });
export const historyRegenerate = (sessionId: string, purpose: AssistantMode) => invoke<null>("history_regenerate", { sessionId, purpose });
export const historyCancel = () => invoke<null>("history_cancel");
export const messageBookmark = (sessionId: string, messageId: number, bookmarked: boolean) =>
  invoke<null>("message_bookmark", { sessionId, messageId, bookmarked });
export const transcriptCorrect = (sessionId: string, messageId: number, text: string) => invoke<null>("transcript_correct", { sessionId, messageId, text });
export const meetingItemSave = (item: MeetingItem) => invoke<null>("meeting_item_save", { item });
export const meetingItemDelete = (id: string, sessionId: string) => invoke<null>("meeting_item_delete", { id, sessionId });
export const meetingActionComplete = (id: string, sessionId: string) => invoke<null>("meeting_action_complete", { id, sessionId });
export const meetingOpenActions = (profileId?: string | null) => invoke<OpenMeetingAction[]>("meeting_open_actions", { profileId });
export const reminderList = () => invoke<InterviewReminder[]>("reminder_list");
export const reminderSave = (reminder: InterviewReminder) => invoke<null>("reminder_save", { reminder });
export const interviewExportCalendar = (planId: string) => invoke<null>("interview_export_calendar", { planId });
export const dataWipe = () => invoke<null>("data_wipe");
export const dataStatus = () => invoke<DataState>("data_status");
export const dataStartFresh = () => invoke<DataState>("data_start_fresh");

// Account and managed AI service
export const accountStatus = () => invoke<AccountStatus>("account_status");
export const accountEmail = (email: string, createAccount: boolean) => invoke<AccountStatus>("account_email", { email, createAccount });
export const accountVerify = () => invoke<AccountStatus>("account_verify");
export const accountGoogle = () => invoke<AccountStatus>("account_google");
export const accountGoogleCancel = () => invoke<null>("account_google_cancel");
export const accountLogout = () => invoke<boolean>("account_logout");

// Support, community, tutorials and updates. Support, social links and the
// avatar go straight to the framework; their callers test inside-desktop first.
export const accountAvatar = () => frameworkInvoke<string | null>("account_avatar");
export const supportList = () => frameworkInvoke<SupportTicket[]>("support_list");
export const supportDetail = (ticketId: string) => frameworkInvoke<SupportDetail>("support_detail", { ticketId });
export const supportCreate = (input: SupportCreate) => frameworkInvoke<SupportDetail>("support_create", { input });
export const supportReply = (ticketId: string, requestId: string, body: string) => frameworkInvoke<SupportDetail>("support_reply", { ticketId, requestId, body });
export const supportCancel = (ticketId: string, revision: number) => frameworkInvoke<SupportDetail>("support_cancel", { ticketId, revision });
export const privacyGet = () => invoke<PrivacyState>("privacy_get");
export const privacySave = (version: string, locale: string, sharing: boolean) => invoke<PrivacyState>("privacy_save", { version, locale, sharing });
export const privacyDeleteShared = () => invoke<null>("privacy_delete_shared");
export const socialLinks = () => frameworkInvoke<SocialLinks>("social_links");
export const socialOpen = (service: string) => frameworkInvoke<null>("social_open", { service });
export const tutorialsList = () => invoke<TutorialVideo[]>("tutorials_list");
export const tutorialOpen = (id: string) => invoke<null>("tutorial_open", { id });
export const practiceCuratedQuestions = (company: string, position: string, stage: string, language: string) =>
  invoke<PracticeBankQuestion[]>("practice_curated_questions", { company, position, stage, language });
export const updatesStatus = () => invoke<UpdateStatus>("updates_status");
export const updatesCheck = () => invoke<UpdateStatus>("updates_check");
export const updatesInstall = () => invoke<null>("updates_install");
export const updatesCancel = () => invoke<null>("updates_cancel");
export const updatesClaimNotice = () => invoke<boolean>("updates_claim_notice");
export const updatesDismissNotice = () => invoke<null>("updates_dismiss_notice");
