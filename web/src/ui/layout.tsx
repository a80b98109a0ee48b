import { TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { cls } from "./cls";
import { Button } from "./controls";
import { useKitSlots, type EmptyMood } from "./slots";

export function PageHeader({ title, subtitle, actions, back }: { title: ReactNode; subtitle?: ReactNode; actions?: ReactNode; back?: { label: string; onClick: () => void } }) {
  const { dragRegion } = useKitSlots();
  const ref = useRef<HTMLElement>(null);
  const [scrolled, setScrolled] = useState(false);
  useEffect(() => {
    const scroller = ref.current?.closest(".page-scroll");
    if (!scroller) return;
    const onScroll = () => setScrolled(scroller.scrollTop > 4);
    onScroll();
    scroller.addEventListener("scroll", onScroll, { passive: true });
    return () => scroller.removeEventListener("scroll", onScroll);
  }, []);
  return (
    <header ref={ref} className={cls("page-header", scrolled && "scrolled")} {...dragRegion()}>
      <div className="grow" {...dragRegion()}>
        {back && (
          <button type="button" className="back" onClick={back.onClick}>
            ‹ {back.label}
          </button>
        )}
        <h1 {...dragRegion()}>{title}</h1>
        {subtitle && <div className="subtitle">{subtitle}</div>}
      </div>
      {actions && <div className="actions">{actions}</div>}
    </header>
  );
}

export function SectionHead({ title, aside }: { title: ReactNode; aside?: ReactNode }) {
  return (
    <div className="section-head">
      <h2 className="h2">{title}</h2>
      {aside && <span className="aside">{aside}</span>}
    </div>
  );
}

export function EmptyState({ title, children, mood = "rest", actions, compact = false }: { title: ReactNode; children?: ReactNode; mood?: EmptyMood; actions?: ReactNode; compact?: boolean }) {
  const { emptyArt } = useKitSlots();
  return (
    <div className={cls("empty-state", compact && "compact")}>
      {emptyArt({ mood, compact })}
      <h2 className="empty-title">{title}</h2>
      {children && <div className="empty-text">{children}</div>}
      {actions && <div className="empty-actions">{actions}</div>}
    </div>
  );
}

export function ErrorBanner({ error, onRetry }: { error: ReactNode; onRetry?: () => void }) {
  return (
    <div className="banner warn" role="alert">
      <TriangleAlert size={16} aria-hidden />
      <div className="grow">{error}</div>
      {onRetry && (
        <Button size="sm" onClick={onRetry}>
          Try again
        </Button>
      )}
    </div>
  );
}

export function Skeleton({ height = 44, count = 3 }: { height?: number; count?: number }) {
  return (
    <div className="stack gap-8" aria-busy="true" aria-label="Loading">
      {Array.from({ length: count }, (_, i) => (
        <div key={i} className="skeleton" style={{ height }} />
      ))}
    </div>
  );
}

/** A file size in powers of 1024. */
export function formatBytes(n: number | null | undefined): string {
  if (!n) return "";
  if (n < 1024) return `${n} B`;
  if (n < 1048576) return `${Math.round(n / 1024)} KB`;
  return `${(n / 1048576).toFixed(1)} MB`;
}
