// The pieces every Settings section is built from: groups of rows, a writer of one settings section
// and the wrapper that runs a section's actions.
import { useCallback, useEffect, useRef, useState, type ReactNode } from "react";
import { useSettings } from "../../context";
import { readableFailure } from "../../cloud/authTexts";
import { errorMessage } from "../../data/errors";
import { useToast } from "../../ui";
import type { VirtualRowProps } from "../../ui/VirtualRows";
import type { AppSettings, SettingsSection } from "../../settings/defaults";

export function Group({ title, description, children }: { title: ReactNode; description?: ReactNode; children?: ReactNode }) {
  return (
    <section className="settings-group">
      <h2 className="h2">{title}</h2>
      {description && <p className="muted settings-group-text">{description}</p>}
      <div className="group">{children}</div>
    </section>
  );
}

export function Row({
  label,
  hint,
  children,
  className,
  place,
}: {
  label: ReactNode;
  hint?: ReactNode;
  children?: ReactNode;
  className?: string;
  /** Its place in a long list that draws only the rows near the screen. */
  place?: VirtualRowProps;
}) {
  return (
    <div {...place} role={place ? "listitem" : undefined} className={`row settings-row${className ? ` ${className}` : ""}`}>
      <div className="grow settings-row-text">
        <div className="settings-row-label">{label}</div>
        {hint && <div className="settings-row-hint">{hint}</div>}
      </div>
      {children !== undefined && <div className="settings-row-controls">{children}</div>}
    </div>
  );
}

// Writes of one section go one after another, so a quick second change cannot overtake the first.
let writes: Promise<unknown> = Promise.resolve();

/**
 * One settings section as this screen shows it, and its writer. Each change is laid over the newest
 * value written from here, not over the last loaded one, so two quick changes both stay; the screen
 * shows a change at once, before the write comes back.
 */
export function useSettingsSection<S extends SettingsSection>(section: S): [AppSettings[S], (patch: Partial<AppSettings[S]>) => Promise<boolean>] {
  const { settings, updateSettings } = useSettings();
  const toast = useToast();
  const loaded = settings[section];
  const [pending, setPendingState] = useState<AppSettings[S] | null>(null);
  // Also kept in a ref: two changes in one turn must see each other.
  const latest = useRef<AppSettings[S] | null>(null);
  const setPending = useCallback((value: AppSettings[S] | null) => {
    latest.current = value;
    setPendingState(value);
  }, []);

  useEffect(() => {
    // Once the loaded section shows the newest write, the loaded one is the truth again.
    if (latest.current !== null && JSON.stringify(latest.current) === JSON.stringify(loaded)) setPending(null);
  }, [loaded, setPending]);

  const current = pending ?? loaded;
  const loadedRef = useRef(loaded);
  loadedRef.current = loaded;
  const update = useCallback(
    (patch: Partial<AppSettings[S]>): Promise<boolean> => {
      const next = { ...(latest.current ?? loadedRef.current), ...patch } as AppSettings[S];
      setPending(next);
      const done = writes.then(() => updateSettings(section, next));
      writes = done.catch(() => undefined);
      return done.then(
        () => true,
        (e: unknown) => {
          if (latest.current === next) setPending(null);
          toast.show(errorMessage(e), { tone: "error" });
          return false;
        },
      );
    },
    [section, updateSettings, toast, setPending],
  );
  return [current, update];
}

/** Returned by an action that the user called off (a dialog cancelled): no toast, nothing else. */
export const CANCELLED = Symbol("cancelled");

export interface SectionActions {
  /** The name of the action under way, or null. */
  busy: string | null;
  /**
   * Runs one action: marks it busy, shows `success` as a toast when it has one, refreshes the
   * section's data, and shows a failure's text as an error toast. Resolves to whether it succeeded.
   */
  run: (name: string, action: () => Promise<unknown>, success?: string) => Promise<boolean>;
}

export function useSectionActions(refresh?: () => void): SectionActions {
  const toast = useToast();
  const [busy, setBusy] = useState<string | null>(null);
  const run = useCallback(
    async (name: string, action: () => Promise<unknown>, success?: string) => {
      setBusy(name);
      try {
        const result = await action();
        if (result === CANCELLED) return false;
        if (success) toast.show(success);
        return true;
      } catch (e) {
        // The account's actions fail with the browser's own words when the server is out of reach.
        toast.show(readableFailure(errorMessage(e)), { tone: "error" });
        return false;
      } finally {
        setBusy(null);
        refresh?.();
      }
    },
    [toast, refresh],
  );
  return { busy, run };
}

export { SwatchGroup, type Swatch } from "../../ui";
