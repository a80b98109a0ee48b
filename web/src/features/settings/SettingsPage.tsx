// The Settings page: a sticky navigation of the sections beside the chosen section's content. The
// route names the section, so a status line or a text elsewhere can open the right one.
import { Bell, CalendarDays, HardDrive, Info, Music, Palette, SlidersHorizontal, Sparkles, Trash2, UserRound, type LucideIcon } from "lucide-react";
import { motion } from "motion/react";
import { useCloud, useDesktopAuth, useNavigation } from "../../context";
import { PageHeader, cls } from "../../ui";
import { AboutSection } from "./AboutSection";
import { AccountSection } from "./AccountSection";
import { AiSection, type AiStatusSource } from "./AiSection";
import { AppearanceSection } from "./AppearanceSection";
import type { AccountState } from "./backupTexts";
import { CalendarSyncSettings } from "./CalendarSyncSettings";
import { DataSection } from "./DataSection";
import { GeneralSection } from "./GeneralSection";
import { MusicSection } from "./MusicSection";
import { NotificationsSection } from "./NotificationsSection";
import { sectionFor, shownSections, type SettingsPageSection } from "./sections";
import { TrashSection } from "./TrashSection";
import "./settings.css";

const ICONS: Partial<Record<SettingsPageSection, LucideIcon>> = {
  account: UserRound,
  general: SlidersHorizontal,
  appearance: Palette,
  music: Music,
  calendar: CalendarDays,
  notifications: Bell,
  data: HardDrive,
  ai: Sparkles,
  trash: Trash2,
  about: Info,
};

const HIGHLIGHT = { type: "spring", stiffness: 520, damping: 42 } as const;

function SectionContent({ section, account, aiStatus }: { section: SettingsPageSection; account?: AccountState; aiStatus?: AiStatusSource }) {
  switch (section) {
    case "account":
      return <AccountSection />;
    case "appearance":
      return <AppearanceSection />;
    case "music":
      return <MusicSection />;
    case "calendar":
      return <CalendarSyncSettings />;
    case "notifications":
      return <NotificationsSection />;
    case "data":
      return <DataSection account={account} />;
    case "ai":
      return <AiSection aiStatus={aiStatus} />;
    case "trash":
      return <TrashSection />;
    case "about":
      return <AboutSection />;
    default:
      return <GeneralSection />;
  }
}

export interface SettingsPageProps {
  section?: string;
  /** The account as far as Data & backups needs it; by default the signed-in session's. */
  account?: AccountState;
  /** The hosted backend's AI record for the usage row; the app passes the account's. */
  aiStatus?: AiStatusSource;
}

export function SettingsPage({ section, account: given, aiStatus }: SettingsPageProps) {
  const { navigate } = useNavigation();
  const cloud = useCloud();
  const { available } = useDesktopAuth();
  const account = given ?? { backend: available || cloud !== null, signedIn: cloud !== null };
  const current = sectionFor(section);
  return (
    <>
      <PageHeader title="Settings" />
      <div className="page-body settings-page">
        <nav className="settings-nav" aria-label="Settings sections">
          {shownSections().map((s) => {
            const Icon = ICONS[s.id] ?? SlidersHorizontal;
            const active = s.id === current;
            return (
              <button
                key={s.id}
                type="button"
                className={cls("settings-nav-item", active && "active")}
                aria-current={active ? "page" : undefined}
                onClick={() => navigate({ name: "settings", section: s.id })}
              >
                {active && <motion.span layoutId="settings-nav-active" className="settings-nav-highlight" transition={HIGHLIGHT} />}
                <Icon size={16} aria-hidden />
                <span>{s.label}</span>
              </button>
            );
          })}
        </nav>
        <div key={current} className="settings-content reveal">
          <SectionContent section={current} account={account} aiStatus={aiStatus} />
        </div>
      </div>
    </>
  );
}

export default SettingsPage;
