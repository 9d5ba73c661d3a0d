-- A small history for looking at the history tab: two profiles, three
-- sessions (one meeting with items), bookmarks and a correction.
INSERT INTO profiles (id, name, job_title, created_at, updated_at) VALUES
  ('p-rina', 'Rina Wijaya', 'Backend Engineer', 1, 1),
  ('p-adi', 'Adi Santoso', 'Product Manager', 1, 1);
INSERT INTO companies VALUES ('c-acme', '{"id":"c-acme","name":"Acme Corp","location":"Jakarta","website":"","industry":"","about":"","products":"","researchNotes":"","sourceUrls":[],"researchedOn":"","createdAt":1,"updatedAt":1}', 1, 1);
INSERT INTO sessions (id, profile_id, title, save_transcript, started_at, ended_at) VALUES
  ('00000000-0000-4000-8000-000000000001', 'p-rina', 'Interview Acme — tahap teknis', 1, 1767258000000, 1767260700000),
  ('00000000-0000-4000-8000-000000000002', 'p-adi', 'Rapat mingguan produk', 1, 1767171600000, 1767174300000),
  ('00000000-0000-4000-8000-000000000003', 'p-rina', 'Latihan HR screening', 1, 1767085200000, 1767086400000);
INSERT INTO session_context (session_id, mode, company_id, company_name, assistant_json) VALUES
  ('00000000-0000-4000-8000-000000000001', '"interview"', 'c-acme', 'Acme Corp', '{}'),
  ('00000000-0000-4000-8000-000000000002', '"meeting"', NULL, '', '{}');
INSERT INTO messages (session_id, turn_seq, role, content, stt_ms, ttft_ms, total_ms, model, created_at) VALUES
  ('00000000-0000-4000-8000-000000000001', 1, 'interviewer', 'Ceritakan proyek backend terbesar yang pernah Anda pimpin.', 410, NULL, NULL, NULL, 1767258060000),
  ('00000000-0000-4000-8000-000000000001', 1, 'assistant', '<script>Saya memimpin migrasi layanan pembayaran ke PostgreSQL dengan nol downtime [T1], memakai replikasi logis dan cutover bertahap.</script><points>Nol downtime; replikasi logis; cutover bertahap</points>', NULL, 320, 1800, 'gpt', 1767258062000),
  ('00000000-0000-4000-8000-000000000001', 2, 'candidate', 'Kami memindahkan dua belas layanan dalam enam minggu.', 380, NULL, NULL, NULL, 1767258120000),
  ('00000000-0000-4000-8000-000000000001', 3, 'interviewer', 'Bagaimana Anda menguji rollback-nya?', 395, NULL, NULL, NULL, 1767258180000),
  ('00000000-0000-4000-8000-000000000002', 1, 'interviewer', 'Rilis beta dipindah ke tanggal 15, Dewi siapkan catatan rilis.', 300, NULL, NULL, NULL, 1767171700000),
  ('00000000-0000-4000-8000-000000000002', 2, 'candidate', 'Setuju, saya kirim deck ke tim sales hari Jumat.', 290, NULL, NULL, NULL, 1767171800000);
INSERT INTO message_bookmarks (message_id) SELECT id FROM messages WHERE turn_seq = 1 AND role = 'assistant';
INSERT INTO transcript_corrections (message_id, original_text, revision, updated_at)
  SELECT id, 'Kami memindahkan dua belas layanan dalam enam minggu', 1, 1767260000000 FROM messages WHERE role = 'candidate' AND turn_seq = 2 AND session_id LIKE '%1';
INSERT INTO meeting_items (id, session_id, fingerprint, payload) VALUES
  ('10000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000002', 'Decision:rilis beta tanggal 15',
   '{"id":"10000000-0000-4000-8000-000000000001","sessionId":"00000000-0000-4000-8000-000000000002","kind":"decision","text":"Rilis beta tanggal 15","owner":"","dueDate":"","done":false,"reviewed":true,"references":[1],"updatedAt":1767174300000}'),
  ('10000000-0000-4000-8000-000000000002', '00000000-0000-4000-8000-000000000002', 'Action:kirim deck ke tim sales',
   '{"id":"10000000-0000-4000-8000-000000000002","sessionId":"00000000-0000-4000-8000-000000000002","kind":"action","text":"Kirim deck ke tim sales","owner":"Adi","dueDate":"Jumat","done":false,"reviewed":true,"references":[2],"updatedAt":1767174300001}'),
  ('10000000-0000-4000-8000-000000000003', '00000000-0000-4000-8000-000000000002', 'Action:siapkan catatan rilis',
   '{"id":"10000000-0000-4000-8000-000000000003","sessionId":"00000000-0000-4000-8000-000000000002","kind":"action","text":"Siapkan catatan rilis","owner":"Dewi","dueDate":"","done":false,"reviewed":false,"references":[1],"updatedAt":1767174300002}');
-- Set up, so the settings page mounts instead of the first-run wizard.
INSERT OR REPLACE INTO settings (key, value) VALUES ('assistant_config', '{"profileId":null,"sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian","translations":false,"answerStyle":"natural","answerLength":"balanced","mode":"interview","accessMode":"ownKey","codingLanguage":"Python","interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic","generationLimit":0,"transcriptionTerms":[]}');
-- A scheduled plan with a stored reminder, for the plan form's reminder block.
INSERT INTO interview_plans (id, profile_id, company_id, introduction_script_id, payload, created_at, updated_at) VALUES
  ('plan-1', 'p-rina', 'c-acme', NULL, '{"id":"plan-1","profileId":"p-rina","companyId":"c-acme","introductionScriptId":null,"sessionMode":"interview","title":"Interview | Backend engineer | Acme","position":"Backend engineer","vacancy":"","stage":"HR","format":"online","scheduledAt":1893484800000,"timeZone":"UTC","durationMinutes":60,"location":"","meetingUrl":"","interviewer":"","notes":"","questions":"","followUp":"","status":"scheduled","sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian","translations":false,"answerStyle":"natural","answerLength":"balanced","preparation":[],"createdAt":1,"updatedAt":1}', 1, 1);
INSERT INTO interview_reminders (plan_id, enabled, minutes_before) VALUES ('plan-1', 1, 30);
-- A pending profile review of the first session, quoting the user's own line.
INSERT INTO profile_reviews (id, session_id, profile_id, payload)
  SELECT '20000000-0000-4000-8000-000000000001', '00000000-0000-4000-8000-000000000001', 'p-rina',
    json_object('id', '20000000-0000-4000-8000-000000000001', 'sessionId', '00000000-0000-4000-8000-000000000001',
      'profileId', 'p-rina', 'field', 'notes', 'before', '', 'after', 'Memindahkan dua belas layanan dalam enam minggu.',
      'evidence', 'dua belas layanan dalam enam minggu', 'messageId', id, 'profileRevision', 1)
  FROM messages WHERE role = 'candidate' AND session_id = '00000000-0000-4000-8000-000000000001';
