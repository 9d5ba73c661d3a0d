-- One profile in the teleprompter mode with a selected script of two sections
-- and a STAR answer, for looking at the overlay's teleprompter view.
INSERT INTO profiles (id, name, job_title, resume_digest, created_at, updated_at) VALUES
  ('prof-1', 'Dita Rahma', 'Backend engineer', 'Five years of Go services in production.', 1, 1);
INSERT INTO teleprompter_scripts (id, profile_id, title, position, company, vacancy, content, selected, created_at, updated_at) VALUES
  ('0f8fad5b-d9cb-469f-a165-70867728950e', 'prof-1', 'Perkenalan | Backend engineer', 'Backend engineer', 'Nusantara Data', '',
   '[Perkenalan]' || char(10) || char(10) ||
   'Halo, nama saya Dita Rahma. Saya tertarik pada posisi Backend engineer di Nusantara Data.' || char(10) || char(10) ||
   'Selama lima tahun saya membangun layanan Go yang berjalan di produksi, dari desain API sampai pemantauan.' || char(10) || char(10) ||
   'CERITA STAR:' || char(10) || char(10) ||
   '1. Situation: Latensi layanan pembayaran naik tiga kali lipat saat lonjakan trafik.' || char(10) || char(10) ||
   '2. Task - Saya diminta menurunkan latensi tanpa menambah server.' || char(10) || char(10) ||
   '3. Action: Saya memprofilkan kueri PostgreSQL, menambah indeks, dan memindahkan cache ke Redis.' || char(10) || char(10) ||
   '4. Result: Latensi p99 turun dari 900 ms menjadi 180 ms dalam dua minggu.',
   1, 1, 1);
-- Set up, in the teleprompter mode, so the overlay shows the view.
INSERT OR REPLACE INTO settings (key, value) VALUES ('assistant_config', '{"profileId":"prof-1","sourceLanguage":"English","answerLanguage":"English","translationLanguage":"Indonesian","translations":false,"answerStyle":"natural","answerLength":"balanced","mode":"teleprompter","accessMode":"ownKey","codingLanguage":"Python","interviewPlanId":null,"knowledgeIds":[],"setupVersion":1,"answerMode":"automatic","generationLimit":0,"transcriptionTerms":[]}');
