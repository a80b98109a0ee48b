import { Download } from "lucide-react";
import { motion } from "motion/react";
import { useEffect, useState } from "react";
import { useQuery } from "../data/useQuery";
import { dragRegion } from "../platform";
import { cls } from "../ui/cls";
import { countDueAssignments, hasLiveFocusSession } from "./appData";
import { useCourses, useEdition, useNavigation } from "../context";
import type { Course } from "../data/entities";
import { NAV_ITEMS, SETTINGS_ITEM, shortcutLabel } from "./nav";
import type { Route } from "../context/routes";
import { BackupLine, SaveStatusLine } from "./StatusLines";

const HIGHLIGHT = { type: "spring", stiffness: 520, damping: 42 } as const;

/**
 * The active item's highlight, which slides to the next item chosen. The sliding needs the
 * animation library's layout measuring, whose script arrives on first use and which measures the
 * whole sidebar: the sidebar's first render draws the highlight plain and hands it to the library
 * once on screen (the sidebar keeps that for its life), ready long before a first move.
 */
function Highlight({ slides }: { slides: boolean }) {
  if (!slides) return <span className="nav-highlight" />;
  return <motion.span layoutId="sidebar-active" className="nav-highlight" transition={HIGHLIGHT} />;
}

export function activeCourses(courses: readonly Course[]): Course[] {
  return courses.filter((c) => !c.archived);
}

export function Sidebar() {
  const { route, navigate } = useNavigation();
  const { courses } = useCourses();
  const { isDesktop } = useEdition();
  const due = useQuery(["assignments", "courses"], () => countDueAssignments(), []);
  const live = useQuery(["focus_sessions"], hasLiveFocusSession, []);
  const active = activeCourses(courses);
  const [highlightSlides, setHighlightSlides] = useState(false);
  useEffect(() => setHighlightSlides(true), []);

  const item = (key: string, target: Route, label: string, icon: React.ReactNode, isActive: boolean, shortcut: string | null, extra?: React.ReactNode) => (
    <button
      key={key}
      type="button"
      className={cls("nav-item", isActive && "active")}
      aria-current={isActive ? "page" : undefined}
      title={shortcut ? `${label} (${shortcutLabel(shortcut)})` : label}
      onClick={() => navigate(target)}
    >
      {isActive && <Highlight slides={highlightSlides} />}
      <span className="nav-icon">{icon}</span>
      <span className="nav-label">{label}</span>
      {extra}
      {shortcut && <span className="nav-shortcut">{shortcutLabel(shortcut)}</span>}
    </button>
  );

  return (
    <aside className="sidebar">
      <div className="sidebar-top" {...dragRegion()} />
      <nav aria-label="Main" className="sidebar-nav">
        {!isDesktop && (
          <a className="nav-item get-app" href="/get/" target="_blank" rel="noopener">
            <span className="nav-icon">
              <Download size={17} />
            </span>
            <span className="nav-label">Get the app</span>
          </a>
        )}
        {NAV_ITEMS.map((n) => {
          const Icon = n.icon;
          let extra: React.ReactNode = null;
          if (n.route === "assignments" && (due.data ?? 0) > 0) {
            extra = <span className="nav-count">{due.data}</span>;
          }
          if (n.route === "focus" && live.data) {
            extra = <span className="live-dot" role="status" aria-label="Session in progress" title="Session in progress" />;
          }
          return item(n.route, { name: n.route } as Route, n.label, <Icon size={17} />, route.name === n.route, n.key, extra);
        })}
        {active.length > 0 && (
          <>
            <div className="nav-section">Courses</div>
            {active.map((c) =>
              item(
                `course-${c.id}`,
                { name: "course", id: c.id },
                c.code || c.name,
                <span className="swatch" style={{ background: c.color }} />,
                route.name === "course" && route.id === c.id,
                null,
              ),
            )}
          </>
        )}
        <div className="nav-spacer" />
        {item("settings", { name: "settings" }, SETTINGS_ITEM.label, <SETTINGS_ITEM.icon size={17} />, route.name === "settings", SETTINGS_ITEM.key)}
      </nav>
      <footer className="sidebar-foot">
        <SaveStatusLine />
        <BackupLine />
      </footer>
    </aside>
  );
}
