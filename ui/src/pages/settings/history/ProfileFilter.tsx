// The profile filter of the session list and the follow-ups.
import { useTranslator } from "../../../foundation/dictionary/translator";
import { useStore } from "../../../foundation/store/use-store";
import { profiles } from "../../../foundation/stores/profiles";

export function ProfileFilter({ value, onChange, label }: { value: string; onChange: (id: string) => void; label: string }) {
  const t = useTranslator();
  const list = useStore(profiles, (s) => s.profiles);
  return (
    <select aria-label={label} value={value} onChange={(e) => onChange(e.target.value)}>
      <option value="">{t("Semua profil")}</option>
      {list.map((p) => <option key={p.id} value={p.id}>{p.name + " | " + p.jobTitle}</option>)}
    </select>
  );
}
