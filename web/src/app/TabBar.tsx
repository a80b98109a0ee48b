import { Download, Ellipsis } from "lucide-react";
import { useState } from "react";
import { Modal } from "../ui/Modal";
import { cls } from "../ui/cls";
import { useCourses, useEdition, useNavigation } from "../context";
import { NAV_ITEMS, SETTINGS_ITEM, TAB_ROUTES } from "./nav";
import type { Route } from "../context/routes";
import { activeCourses } from "./Sidebar";

export function TabBar() {
  const { route, navigate } = useNavigation();
  const { courses } = useCourses();
  const { isDesktop } = useEdition();
  const [moreOpen, setMoreOpen] = useState(false);
  const onTab = TAB_ROUTES.includes(route.name as (typeof TAB_ROUTES)[number]);
  const others = NAV_ITEMS.filter((n) => !TAB_ROUTES.includes(n.route));
  const active = activeCourses(courses);
  const go = (target: Route) => {
    setMoreOpen(false);
    navigate(target);
  };

  return (
    <nav aria-label="Main" className="tabbar">
      {TAB_ROUTES.map((name) => {
        const n = NAV_ITEMS.find((i) => i.route === name)!;
        const Icon = n.icon;
        const current = route.name === name;
        return (
          <button key={name} type="button" className={cls("tab", current && "current")} aria-current={current ? "page" : undefined} onClick={() => navigate({ name } as Route)}>
            <Icon size={21} />
            <span>{name === "assignments" ? "Tasks" : n.label}</span>
          </button>
        );
      })}
      <button type="button" className={cls("tab", !onTab && "current")} aria-current={!onTab ? "page" : undefined} onClick={() => setMoreOpen(true)}>
        <Ellipsis size={21} />
        <span>More</span>
      </button>
      <Modal open={moreOpen} onClose={() => setMoreOpen(false)} title="Quillbee" size="narrow">
        <div className="more-grid">
          {others.map((n) => {
            const Icon = n.icon;
            return (
              <button key={n.route} type="button" className="more-item" onClick={() => go({ name: n.route } as Route)}>
                <Icon size={20} />
                <span>{n.label}</span>
              </button>
            );
          })}
          <button type="button" className="more-item" onClick={() => go({ name: "settings" })}>
            <SETTINGS_ITEM.icon size={20} />
            <span>{SETTINGS_ITEM.label}</span>
          </button>
          {!isDesktop && (
            <a className="more-item" href="/get/" target="_blank" rel="noopener" onClick={() => setMoreOpen(false)}>
              <Download size={20} />
              <span>Get the app</span>
            </a>
          )}
        </div>
        {active.length > 0 && (
          <div className="more-courses">
            <div className="nav-section">Courses</div>
            <div className="group">
              {active.map((c) => (
                <button key={c.id} type="button" className="row interactive more-course" onClick={() => go({ name: "course", id: c.id })}>
                  <span className="swatch" style={{ background: c.color }} />
                  <span>{c.code || c.name}</span>
                  {c.code && <span className="faint">{c.name}</span>}
                </button>
              ))}
            </div>
          </div>
        )}
      </Modal>
    </nav>
  );
}
