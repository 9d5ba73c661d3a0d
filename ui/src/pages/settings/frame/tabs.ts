// The page's 19 tab ids: which are main tabs, settings sections or others, and
// their labels (Indonesian source texts) and icons.
import {
  AudioLines, CalendarDays, Compass, Eye, GraduationCap, Headset, History, KeyRound, Keyboard,
  LayoutDashboard, Play, ScanEye, Shield, SlidersHorizontal, User, UserRound, Video, type LucideIcon,
} from "lucide-react";

export type TabKind = "main" | "hidden" | "other" | "section";

export const tabIds = [
  "dashboard", "workspace", "interviews", "profile", "history", "practice", "teleprompter",
  "support", "guide", "tutorials", "wizard",
  "general", "account", "audio", "providers", "appearance", "hotkeys", "privacy", "diagnostics",
] as const;

export type TabId = (typeof tabIds)[number];

export interface TabInfo {
  id: TabId;
  kind: TabKind;
  label: string;
  icon: LucideIcon | null;
}

export const tabs: readonly TabInfo[] = [
  { id: "dashboard", kind: "main", label: "Dashboard", icon: LayoutDashboard },
  { id: "workspace", kind: "main", label: "Mulai", icon: Play },
  { id: "interviews", kind: "main", label: "Agenda", icon: CalendarDays },
  { id: "profile", kind: "main", label: "Profil", icon: UserRound },
  { id: "history", kind: "main", label: "Riwayat", icon: History },
  { id: "practice", kind: "main", label: "Latihan wawancara", icon: GraduationCap },
  { id: "teleprompter", kind: "hidden", label: "Profil", icon: null },
  { id: "support", kind: "other", label: "Bantuan CS", icon: Headset },
  { id: "guide", kind: "other", label: "Mulai panduan", icon: Compass },
  { id: "tutorials", kind: "other", label: "Video tutorial", icon: Video },
  { id: "wizard", kind: "other", label: "Parlune", icon: null },
  { id: "general", kind: "section", label: "Umum", icon: SlidersHorizontal },
  { id: "account", kind: "section", label: "Akun", icon: User },
  { id: "audio", kind: "section", label: "Audio", icon: AudioLines },
  { id: "providers", kind: "section", label: "Koneksi AI", icon: KeyRound },
  { id: "appearance", kind: "section", label: "Overlay", icon: Eye },
  { id: "hotkeys", kind: "section", label: "Pintasan", icon: Keyboard },
  { id: "privacy", kind: "section", label: "Privasi", icon: Shield },
  { id: "diagnostics", kind: "section", label: "Diagnostik", icon: ScanEye },
];

export const tabInfo = (id: string): TabInfo | undefined => tabs.find((t) => t.id === id);
export const isSettingsSection = (id: string) => tabInfo(id)?.kind === "section";
