// The form of a practice run: role, company, language, scenario, profile,
// voice, the analysis topics it carries, and the question bank.
import type { Dispatch } from "react";
import { useTranslator } from "../../foundation/dictionary/translator";
import { platformText } from "../../foundation/platform/platform-words";
import type { Profile } from "../../foundation/client/records";
import { BankPanel } from "./BankPanel";
import type { PracticeRoom, RoomAction } from "./practice-room";

export type VoiceChoice = "online" | "windows";

export function SetupView(props: {
  room: PracticeRoom;
  dispatch: Dispatch<RoomAction>;
  profiles: readonly Profile[];
  managed: boolean;
  planLoading: boolean;
  voice: VoiceChoice;
  onVoice: (voice: VoiceChoice) => void;
  onStart: () => void;
  /** The browser preview: the form without the question bank, which would call the core. */
  preview?: boolean;
}) {
  const tr = useTranslator();
  const { room, dispatch } = props;
  const { setup } = room;
  const blocked = room.preparing || props.planLoading;
  const edit = (field: "position" | "company" | "language" | "focus") => (e: { target: { value: string } }) =>
    dispatch({ type: "edit", field, value: e.target.value });
  return (
    <form
      className="practice-setup"
      onSubmit={(e) => {
        e.preventDefault();
        if (!blocked) props.onStart();
      }}
    >
      <div className="practice-setup-head">
        <h1>{tr("Siapkan latihan Anda")}</h1>
        <p>{tr("Empat pertanyaan utama dan maksimal dua pertanyaan lanjutan.")}</p>
      </div>
      <label>
        {tr("Posisi")}
        <input maxLength={160} disabled={room.preparing} placeholder={tr("Contoh: Data Engineer")} value={setup.position} onChange={edit("position")} />
      </label>
      <label>
        {tr("Perusahaan (opsional)")}
        <input maxLength={160} disabled={room.preparing} value={setup.company} onChange={edit("company")} />
      </label>
      <label>
        {tr("Bahasa wawancara")}
        <select disabled={room.preparing} value={setup.language} onChange={edit("language")}>
          <option value="id">Indonesia</option>
          <option value="en">English</option>
        </select>
      </label>
      <label>
        {tr("Skenario")}
        <select disabled={room.preparing} value={setup.focus} onChange={edit("focus")}>
          <option value="general">{tr("Seleksi HR")}</option>
          <option value="behavioral">{tr("Wawancara dengan calon atasan")}</option>
          <option value="technical">{tr("Wawancara teknis")}</option>
        </select>
      </label>
      <label>
        {tr("Profil (opsional)")}
        <select
          disabled={room.preparing}
          value={setup.profileId ?? ""}
          onChange={(e) => {
            const profile = props.profiles.find((p) => p.id === e.target.value);
            dispatch({ type: "edit", field: "profile", value: profile?.id ?? "", jobTitle: profile?.jobTitle ?? "" });
          }}
        >
          <option value="">{tr("Tanpa profil")}</option>
          {props.profiles.map((p) => (
            <option key={p.id} value={p.id}>{p.jobTitle !== "" ? `${p.name} | ${p.jobTitle}` : p.name}</option>
          ))}
        </select>
      </label>
      {!props.managed && (
        <label>
          {tr("Suara pewawancara")}
          <select disabled={room.preparing} value={props.voice} onChange={(e) => props.onVoice(e.target.value as VoiceChoice)}>
            <option value="online">Natural (online)</option>
            <option value="windows">{tr(platformText("systemVoice"))}</option>
          </select>
        </label>
      )}
      {setup.analysis && (
        <div className="practice-topics" data-testid="practice-topics">
          <strong>{tr("Topik dari analisis lowongan")}</strong>
          <ul>{setup.analysis.topics.map((topic, i) => <li key={i}>{topic}</li>)}</ul>
          <p>{tr("Pertanyaan akan mengikuti topik ini. Mengganti profil, posisi, perusahaan, atau skenario akan melepas topik.")}</p>
          <button type="button" disabled={room.preparing} onClick={() => dispatch({ type: "dropAnalysis" })}>{tr("Lepaskan")}</button>
        </div>
      )}
      {!props.preview && <BankPanel setup={setup} selected={room.selected} onSelected={(selected) => dispatch({ type: "select", selected })} disabled={blocked} />}
      <p className="practice-footer">
        {props.managed
          ? tr("Layanan AI langganan memproses konteks, audio, dan jawaban latihan Anda. Satu jawaban paling lama 30 detik.")
          : tr("Latihan memakai API pribadi. Audio mikrofon tetap di perangkat jika transkripsi lokal dipilih.") +
            (props.voice === "online" ? tr(" Suara natural mengirim teks pertanyaan dan bisa memakai kuota API Anda.") : "")}
      </p>
      <div className="practice-actions">
        <button type="button" disabled={blocked} onClick={() => dispatch({ type: "history" })}>{tr("Riwayat latihan")}</button>
        <button type="submit" className="primary" disabled={blocked}>
          {/* Both labels hold the room, so the button keeps its size between them. */}
          <span className="stable-label">
            <span data-shown={!room.preparing} aria-hidden={room.preparing}>{tr("Mulai latihan")}</span>
            <span data-shown={room.preparing} aria-hidden={!room.preparing}>{tr("Menyiapkan pertanyaan")}</span>
          </span>
        </button>
      </div>
    </form>
  );
}
