// The sidebar's community buttons: one for each link the core kept after its
// checks; nothing when every link is empty or the request failed. The links
// themselves never become an href: the core opens them.
import { MessageCircle, MessagesSquare, Send } from "lucide-react";
import { useEffect, useState } from "react";
import { insideDesktop } from "../../foundation/bridge/desktop";
import { socialLinks, socialOpen } from "../../foundation/client/commands";
import type { SocialLinks } from "../../foundation/client/records";
import { useTranslator } from "../../foundation/dictionary/translator";
import { scrubbedErrorText } from "../../foundation/i18n/error-text";
import "./support.css";
import { Notice } from "../../foundation/controls/notice/Notice";

const services = [
  { key: "discord", label: "Discord", Icon: MessagesSquare },
  { key: "whatsapp", label: "WhatsApp", Icon: MessageCircle },
  { key: "telegram", label: "Telegram", Icon: Send },
] as const;

export function CommunityLinks({ collapsed }: { collapsed: boolean }) {
  const t = useTranslator();
  const [links, setLinks] = useState<Partial<SocialLinks>>({});
  const [error, setError] = useState("");
  useEffect(() => {
    if (!insideDesktop()) return;
    socialLinks().then(setLinks, () => setLinks({}));
  }, []);

  const shown = services.filter((s) => typeof links[s.key] === "string" && links[s.key] !== "");
  if (shown.length === 0) return null;
  return (
    <div className="community-links" role="group" aria-label={t("Komunitas")}>
      {shown.map(({ key, label, Icon }) => (
        <button key={key} type="button" className="icon-button" aria-label={label} title={label}
          onClick={() => socialOpen(key).then(() => setError(""), (e: unknown) => setError(scrubbedErrorText(e)))}>
          <Icon size={16} aria-hidden="true" />
          {!collapsed && <span>{label}</span>}
        </button>
      ))}
      {error && <Notice className="notice notice-error" role="alert" dismissLabel={t("Tutup")} onDismiss={() => setError("")}>{error}</Notice>}
    </div>
  );
}
