// The icon of each assistant mode, shared by the launcher and the guide.
import {
  Briefcase, Code, Handshake, Headset, Languages, MessageCircle, MessagesSquare, NotebookPen, Presentation, ScrollText,
  type LucideIcon,
} from "lucide-react";
import type { AssistantMode } from "../../foundation/client/records";

export const modeIcons: Record<AssistantMode, LucideIcon> = {
  interview: MessagesSquare,
  meeting: NotebookPen,
  teleprompter: ScrollText,
  technical: Code,
  translate: Languages,
  sales: Handshake,
  client: Briefcase,
  presentation: Presentation,
  support: Headset,
  casual: MessageCircle,
};
