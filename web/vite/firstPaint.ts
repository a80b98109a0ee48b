// The desktop build's app page carries what its first frame needs inside itself: the head script
// that restores the last look (public/start-frame.js) and the style sheets. The window serves its
// files from its main loop, and at the moment the page's document arrives that loop is busy showing
// the window (6–9 ms); the head's files waited behind it, and the parser and the first frame waited
// for them. Carried in the page, they are parsed and applied while the window is being shown.
//
// The style sheets' links stay in the page, disabled, which is never fetched: the loader that brings
// a lazy chunk's style sheets (the screens' sheet among them) adds only those it finds no link for,
// and a second copy, placed after the page's own sheet, would change which rules win.
//
// The page's module script and its preloads move to the end of the body. A module script runs once
// the document is parsed wherever it stands; in the head, it and its imports were fetched while the
// head was still arriving, and their arrival and compiling on the page's thread came before the
// frame's first layout (3–6 ms of the first frame, medians of 25 launches).

import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import type { Plugin } from "vite";

const HEAD_SCRIPT = "/start-frame.js";
const STYLE_LINK = /<link rel="stylesheet"( crossorigin)? href="\/([^"]+\.css)">/g;
const MODULE_TAGS = /[ \t]*(<script type="module"[^>]*><\/script>|<link rel="modulepreload"[^>]*>)\n?/g;

/**
 * `html` with the head script and every linked style sheet written into it, and its module scripts
 * and preloads at the end of the body. `styleSheet` answers a sheet's text by its file name
 * ("assets/app-….css"), or null when the build has no such file.
 */
export function withFirstPaintInline(html: string, headScript: string, styleSheet: (file: string) => string | null): string {
  const scriptTag = `<script src="${HEAD_SCRIPT}"></script>`;
  if (!html.includes(scriptTag)) throw new Error(`the app page has no ${scriptTag} to carry`);
  // Either text ending its element early would cut the page's head short.
  if (/<\/script/i.test(headScript)) throw new Error(`${HEAD_SCRIPT} contains "</script"`);
  const withScript = html.replace(scriptTag, () => `<script>${headScript}</script>`);
  const withStyles = withScript.replace(STYLE_LINK, (_link, crossorigin: string | undefined, file: string) => {
    const text = styleSheet(file);
    if (text === null) throw new Error(`the app page links ${file}, which the build did not write`);
    if (/<\/style/i.test(text)) throw new Error(`${file} contains "</style"`);
    return `<style>${text}</style><link rel="stylesheet"${crossorigin ?? ""} href="/${file}" disabled>`;
  });
  const modules: string[] = [];
  const withoutModules = withStyles.replace(MODULE_TAGS, (_line, tag: string) => {
    modules.push(tag);
    return "";
  });
  const bodyEnd = withoutModules.lastIndexOf("</body>");
  if (bodyEnd < 0) throw new Error("the app page has no </body>");
  return withoutModules.slice(0, bodyEnd) + modules.map((tag) => `${tag}\n`).join("") + withoutModules.slice(bodyEnd);
}

export function firstPaintInlinePlugin(root: string): Plugin {
  return {
    name: "quillbee-first-paint-inline",
    apply: "build",
    transformIndexHtml: {
      // After the screens' style sheets have been linked (preloadScreens), so they are carried too.
      order: "post",
      handler(html, ctx) {
        if (!ctx.bundle || !ctx.filename.endsWith("app.html")) return html;
        const bundle = ctx.bundle;
        const headScript = readFileSync(resolve(root, "public", HEAD_SCRIPT.slice(1)), "utf8");
        return withFirstPaintInline(html, headScript, (file) => {
          const asset = bundle[file];
          if (!asset || asset.type !== "asset") return null;
          return typeof asset.source === "string" ? asset.source : new TextDecoder().decode(asset.source);
        });
      },
    },
  };
}
