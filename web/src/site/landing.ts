// The landing page's script: the signed-in switch, the header and menu, reveals, the hero's motion,
// the chapters, the quick-add demonstration and the tour video.

import { todayString } from "../lib/dates";
import { demoView, escapeHtml, type DemoChip } from "./demoChips";
import "./landing.css";

const root = document.documentElement;
const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)").matches;
const all = <T extends Element = HTMLElement>(selector: string) => [...document.querySelectorAll<T>(selector)] as T[];

// --- Signed in: the account's session lives in local storage.
try {
  if (window.localStorage.getItem("quillbee-auth")) {
    for (const el of all("[data-signed-out]")) el.hidden = true;
    for (const el of all("[data-signed-in]")) el.hidden = false;
  }
} catch {
  // without storage the page stays as it is
}

// --- Header and menu.
const header = document.querySelector<HTMLElement>("[data-header]");
const menu = document.querySelector<HTMLElement>("[data-menu]");
const menuButton = document.querySelector<HTMLButtonElement>("[data-menu-button]");
let menuOpen = false;

function updateHeader(): void {
  header?.classList.toggle("scrolled", window.scrollY > 8 || menuOpen);
}

function setMenu(open: boolean, returnFocus = false): void {
  menuOpen = open;
  if (menu) menu.hidden = !open;
  menuButton?.setAttribute("aria-expanded", String(open));
  document.body.style.overflow = open ? "hidden" : "";
  updateHeader();
  if (!open && returnFocus) menuButton?.focus();
}

menuButton?.addEventListener("click", () => setMenu(!menuOpen));
menu?.addEventListener("click", (e) => {
  if ((e.target as Element).closest("a")) setMenu(false);
});
document.addEventListener("keydown", (e) => {
  if (e.key === "Escape" && menuOpen) setMenu(false, true);
});
window.matchMedia("(min-width: 1001px)").addEventListener("change", (e) => {
  if (e.matches && menuOpen) setMenu(false);
});
window.addEventListener("scroll", updateHeader, { passive: true });
updateHeader();

// --- Reveal each piece the first time enough of it shows (the window's bottom 8 % does not count).
const reveals = all(".reveal");
reveals.forEach((el, i) => {
  el.style.transitionDelay = `${70 * Math.min(i % 4, 3)}ms`;
});
if ("IntersectionObserver" in window) {
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) {
        if (!entry.isIntersecting) continue;
        entry.target.classList.add("in");
        observer.unobserve(entry.target);
      }
    },
    { threshold: 0.12, rootMargin: "0px 0px -8% 0px" },
  );
  for (const el of reveals) observer.observe(el);
} else {
  for (const el of reveals) el.classList.add("in");
}

// --- Hero motion: the screenshots tilt up and settle as the hero comes into view.
const hero = document.querySelector<HTMLElement>("[data-hero]");
if (hero && !reducedMotion) {
  let frame = 0;
  const place = () => {
    frame = 0;
    const height = window.innerHeight;
    const c = Math.min(1, Math.max(0, (height - hero.getBoundingClientRect().top) / (0.9 * height)));
    const p = 1 - (1 - c) ** 3;
    hero.style.setProperty("--tilt", `${14 * (1 - p)}deg`);
    hero.style.setProperty("--zoom", String(0.94 + 0.06 * p));
    hero.style.setProperty("--lift", `${30 * (1 - p)}px`);
  };
  window.addEventListener("scroll", () => {
    frame ||= requestAnimationFrame(place);
  }, { passive: true });
  place();
}

// --- Chapters: the one crossing the middle of the window is current.
const chapters = all("[data-chapter]");
const stageShots = all("[data-stage-shot]");
const stageDots = all("[data-stage-dot]");
function setChapter(index: number): void {
  for (const list of [chapters, stageShots, stageDots]) list.forEach((el, i) => el.classList.toggle("on", i === index));
}
if ("IntersectionObserver" in window && chapters.length) {
  const observer = new IntersectionObserver(
    (entries) => {
      for (const entry of entries) if (entry.isIntersecting) setChapter(chapters.indexOf(entry.target as HTMLElement));
    },
    { rootMargin: "-45% 0px -45% 0px" },
  );
  for (const chapter of chapters) observer.observe(chapter);
}
setChapter(0);

// --- The quick-add demonstration, on the app's own parser.
const CALENDAR_ICON =
  '<svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true"><rect x="3" y="4" width="18" height="18" rx="2"/><path d="M16 2v4M8 2v4M3 10h18"/></svg>';
const CLOCK_ICON =
  '<svg viewBox="0 0 24 24" width="14" height="14" aria-hidden="true"><circle cx="12" cy="12" r="10"/><path d="M12 6v6l4 2"/></svg>';

const demo = document.querySelector<HTMLElement>("[data-demo]");
const input = document.querySelector<HTMLInputElement>("[data-demo-input]");
const chipsBox = document.querySelector<HTMLElement>("[data-demo-chips]");
const preview = document.querySelector<HTMLElement>("[data-demo-preview]");
const previewTitle = document.querySelector<HTMLElement>("[data-demo-title]");
const previewLine = document.querySelector<HTMLElement>("[data-demo-line]");
let shown = new Set<string>();
let touched = false;

function chipHtml(chip: DemoChip, fresh: boolean): string {
  const text = escapeHtml(chip.text);
  const inner =
    chip.kind === "course"
      ? `<span class="chip-dot" style="background:${escapeHtml(chip.color ?? "")}"></span>${text}`
      : chip.kind === "date"
        ? `${CALENDAR_ICON}${text}`
        : chip.kind === "time"
          ? `${CLOCK_ICON}${text}`
          : text;
  return `<span class="demo-chip chip-${chip.kind}${fresh ? " new" : ""}">${inner}</span>`;
}

function renderDemo(): void {
  if (!input || !chipsBox) return;
  const view = demoView(input.value, todayString());
  const keys = view.chips.map((c) => `${c.kind}:${c.text}`);
  // Chips that were showing already keep still; only new ones animate in.
  chipsBox.innerHTML = view.chips.map((chip, i) => chipHtml(chip, !shown.has(keys[i] ?? ""))).join("");
  shown = new Set(keys);
  preview?.classList.toggle("is-empty", view.empty);
  if (previewTitle) previewTitle.textContent = view.title;
  if (previewLine) previewLine.textContent = view.line;
}

input?.addEventListener("input", () => {
  touched = true;
  renderDemo();
});
for (const button of all<HTMLButtonElement>("[data-example]")) {
  button.addEventListener("click", () => {
    touched = true;
    if (!input) return;
    input.value = button.dataset.example ?? "";
    renderDemo();
    input.focus();
  });
}
renderDemo();

function typePlaceholder(): void {
  if (!input || touched) return;
  const sentence = input.placeholder;
  if (reducedMotion) {
    input.value = sentence;
    renderDemo();
    return;
  }
  let at = 0;
  const next = () => {
    if (touched) return;
    at += 1;
    input.value = sentence.slice(0, at);
    renderDemo();
    if (at < sentence.length) window.setTimeout(next, 38 + Math.random() * 55);
  };
  next();
}

if (demo && "IntersectionObserver" in window) {
  const observer = new IntersectionObserver(
    (entries) => {
      if (!entries.some((e) => e.isIntersecting)) return;
      observer.disconnect();
      window.setTimeout(typePlaceholder, 500);
    },
    { threshold: 0.5 },
  );
  observer.observe(demo);
}

// --- The tour video.
const dialog = document.querySelector<HTMLDialogElement>("[data-tour-dialog]");
const video = document.querySelector<HTMLVideoElement>("[data-tour-video]");
function closeTour(): void {
  video?.pause();
  if (dialog?.open) dialog.close();
}
for (const button of all("[data-tour]")) {
  button.addEventListener("click", () => {
    dialog?.showModal();
    video?.play().catch(() => {
      // a refused start leaves the video's own play button
    });
  });
}
document.querySelector("[data-tour-close]")?.addEventListener("click", closeTour);
dialog?.addEventListener("click", (e) => {
  if (e.target === dialog) closeTour();
});
dialog?.addEventListener("close", () => video?.pause());

// --- The site's host in the browser frame.
for (const el of all("[data-site-host]")) el.textContent = window.location.host || el.textContent;

root.classList.remove("no-js");
