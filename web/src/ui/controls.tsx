import { Loader2 } from "lucide-react";
import { motion } from "motion/react";
import {
  useEffect,
  useId,
  useState,
  type ButtonHTMLAttributes,
  type ChangeEventHandler,
  type Ref,
  type InputHTMLAttributes,
  type ReactNode,
  type SelectHTMLAttributes,
  type TextareaHTMLAttributes,
} from "react";
import { cls } from "./cls";
import { writtenDirection } from "./bidi";

export type ButtonVariant = "secondary" | "primary" | "ghost" | "danger" | "quiet-danger";

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  size?: "md" | "sm" | "lg";
  busy?: boolean;
  icon?: ReactNode;
}

export function Button({ variant = "secondary", size = "md", busy = false, icon, disabled, className, children, type = "button", ...rest }: ButtonProps) {
  return (
    <button
      type={type}
      className={cls("btn", `btn-${variant}`, size !== "md" && `btn-${size}`, className)}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      {...rest}
    >
      {busy ? <Loader2 size={14} className="spin" aria-hidden /> : icon}
      {children}
    </button>
  );
}

export interface IconButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  label: string;
  size?: "md" | "sm";
}

export function IconButton({ label, size = "md", className, children, type = "button", ...rest }: IconButtonProps) {
  return (
    <button type={type} className={cls("icon-btn", size === "sm" && "sm", className)} aria-label={label} title={label} {...rest}>
      {children}
    </button>
  );
}

export function Field({ label, hint, error, htmlFor, children }: { label?: ReactNode; hint?: ReactNode; error?: ReactNode; htmlFor?: string; children?: ReactNode }) {
  return (
    <div className="field">
      {label !== undefined && <label htmlFor={htmlFor}>{label}</label>}
      {children}
      {error ? <div className="field-error">{error}</div> : hint ? <div className="field-hint">{hint}</div> : null}
    </div>
  );
}

/** Input types whose text the student writes, in whatever direction their language runs. */
const WRITTEN_TYPES = new Set(["text", "search"]);

/** The last day a date field offers: four-digit years only, as the editors accept (`isFieldDate`). */
const LATEST_FIELD_DATE = "9999-12-31";

/**
 * Typed text without NUL characters: one typed or pasted into a title or a name would be stored
 * inside the text, where the database's length() and LIKE stop at it.
 */
export function withoutNul(text: string): string {
  return text.includes("\0") ? text.replaceAll("\0", "") : text;
}

/** A change handler that hands on the field's value without NUL characters. */
export function withoutNulOnChange<E extends HTMLInputElement | HTMLTextAreaElement>(
  onChange: ChangeEventHandler<E> | undefined,
): ChangeEventHandler<E> | undefined {
  if (!onChange) return undefined;
  return (e) => {
    if (e.target.value.includes("\0")) e.target.value = withoutNul(e.target.value);
    onChange(e);
  };
}

export function Input({ className, onChange, ...rest }: InputHTMLAttributes<HTMLInputElement> & { ref?: Ref<HTMLInputElement> }) {
  // A field of written text follows its own content's direction (a Hebrew title reads right to left).
  const dir = rest.type === undefined || WRITTEN_TYPES.has(rest.type) ? "auto" : undefined;
  // A date field takes six-digit years unless its largest date says otherwise.
  const max = rest.type === "date" ? LATEST_FIELD_DATE : undefined;
  return <input className={cls("input", className)} spellCheck={false} dir={dir} max={max} onChange={withoutNulOnChange(onChange)} {...rest} />;
}

export function Textarea({ className, ...rest }: TextareaHTMLAttributes<HTMLTextAreaElement> & { ref?: Ref<HTMLTextAreaElement> }) {
  // Written text follows its own direction; the page works it out when it holds the text.
  const dir = typeof rest.value === "string" ? writtenDirection(rest.value) : "auto";
  return <textarea className={cls("textarea", className)} dir={dir} {...rest} />;
}

export function Select({ className, ...rest }: SelectHTMLAttributes<HTMLSelectElement> & { ref?: Ref<HTMLSelectElement> }) {
  return <select className={cls("select", className)} {...rest} />;
}

export function Switch({ checked, onChange, label, disabled }: { checked: boolean; onChange: (checked: boolean) => void; label?: string; disabled?: boolean }) {
  return (
    <button
      type="button"
      role="switch"
      className="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      onClick={() => onChange(!checked)}
    >
      <motion.span
        className="switch-knob"
        initial={false}
        animate={{ x: checked ? 15 : 0 }}
        transition={{ type: "spring", stiffness: 600, damping: 36 }}
      />
    </button>
  );
}

export interface Option<V extends string> {
  value: V;
  label: ReactNode;
}

/*
 * The selected option's pill (and the selected tab's underline) moves between options as a shared
 * layout: the one leaving is measured as it unmounts, the one arriving as it mounts. Without a
 * layout dependency the motion library also measured the pill on every other render of its
 * control, and a page that re-renders as its data arrives (its header's control with it) laid the
 * whole page out again in the frame its rows appeared in, for a pill that stays put inside its
 * option. Keyed on the value, a render that leaves the choice as it was measures nothing.
 */

export function Segmented<V extends string>({ value, onChange, options, label }: { value: V; onChange: (value: V) => void; options: Option<V>[]; label?: string }) {
  const id = useId();
  return (
    <div className="segmented" role="group" aria-label={label}>
      {options.map((o) => (
        <button key={o.value} type="button" aria-pressed={o.value === value} onClick={() => onChange(o.value)}>
          {o.value === value && (
            <motion.span
              layoutId={`seg-${id}`}
              layoutDependency={value}
              className="segmented-pill"
              transition={{ type: "spring", stiffness: 500, damping: 38 }}
            />
          )}
          <span className="segmented-label">{o.label}</span>
        </button>
      ))}
    </div>
  );
}

export function Tabs<V extends string>({ value, onChange, tabs }: { value: V; onChange: (value: V) => void; tabs: Option<V>[] }) {
  const id = useId();
  return (
    <div className="tabs" role="tablist">
      {tabs.map((t) => (
        <button key={t.value} type="button" role="tab" aria-selected={t.value === value} onClick={() => onChange(t.value)}>
          {t.label}
          {t.value === value && (
            <motion.span layoutId={`tab-${id}`} layoutDependency={value} className="tabs-underline" transition={{ type: "spring", stiffness: 500, damping: 40 }} />
          )}
        </button>
      ))}
    </div>
  );
}

export function FilterChip({ active, onClick, children }: { active: boolean; onClick: () => void; children?: ReactNode }) {
  return (
    <button type="button" className="filter-chip" aria-pressed={active} onClick={onClick}>
      {children}
    </button>
  );
}

export function DoneToggle({ done, onToggle, label }: { done: boolean; onToggle: (toggle: HTMLElement) => void; label: string }) {
  return (
    <button
      type="button"
      role="checkbox"
      className="done-toggle"
      aria-checked={done}
      aria-label={label}
      onClick={(e) => {
        e.stopPropagation();
        onToggle(e.currentTarget);
      }}
    >
      {done && (
        <motion.span
          className="done-fill"
          initial={{ scale: 0.6 }}
          animate={{ scale: 1 }}
          transition={{ type: "spring", stiffness: 600, damping: 24 }}
        />
      )}
      {done && (
        <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden>
          <motion.path
            d="M2.5 6.2 5 8.6 9.6 3.6"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.8"
            strokeLinecap="round"
            strokeLinejoin="round"
            initial={{ pathLength: 0 }}
            animate={{ pathLength: 1 }}
            transition={{ duration: 0.22 }}
          />
        </svg>
      )}
    </button>
  );
}

/** The number a number field's text stands for: null when empty or not a finite number. */
export function parseNumberInput(text: string): number | null {
  if (text.trim() === "") return null;
  const n = Number(text);
  return Number.isFinite(n) ? n : null;
}

export interface NumberInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type"> {
  value: number | null;
  onChange: (value: number | null) => void;
}

export function NumberInput({ value, onChange, step = "any", className, ...rest }: NumberInputProps) {
  const [text, setText] = useState(value === null ? "" : String(value));
  // Follow a value changed from outside, but keep the text being typed ("1." stays "1.").
  useEffect(() => {
    setText((current) => (parseNumberInput(current) === value ? current : value === null ? "" : String(value)));
  }, [value]);
  return (
    <input
      type="number"
      inputMode="decimal"
      step={step}
      className={cls("input", className)}
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onChange(parseNumberInput(e.target.value));
      }}
      {...rest}
    />
  );
}
