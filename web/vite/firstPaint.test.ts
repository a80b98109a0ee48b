import { describe, expect, it } from "vitest";
import { withFirstPaintInline } from "./firstPaint.ts";

const PAGE = [
  "<head>",
  '<script src="/start-frame.js"></script>',
  '<script type="module" crossorigin src="/assets/app-1.js"></script>',
  '<link rel="modulepreload" crossorigin href="/assets/runtime-1.js">',
  '<link rel="stylesheet" crossorigin href="/assets/screens-1.css">',
  '<link rel="stylesheet" crossorigin href="/assets/app-1.css">',
  "</head>",
  '<body><div id="root"></div><div class="start-frame"></div>',
  "</body>",
].join("\n");
const SHEETS: Record<string, string> = { "assets/screens-1.css": ".a{color:red}", "assets/app-1.css": ".a{color:blue}" };
const sheet = (file: string) => SHEETS[file] ?? null;

describe("withFirstPaintInline", () => {
  it("carries the head script and the sheets in their order, and leaves their links disabled", () => {
    const html = withFirstPaintInline(PAGE, "restore();", sheet);
    expect(html).not.toContain('src="/start-frame.js"');
    expect(html).toContain("<script>restore();</script>");
    const screens = html.indexOf("<style>.a{color:red}</style>");
    const app = html.indexOf("<style>.a{color:blue}</style>");
    expect(screens).toBeGreaterThan(html.indexOf("<script>restore();"));
    expect(app).toBeGreaterThan(screens);
    expect(html).toContain('<link rel="stylesheet" crossorigin href="/assets/screens-1.css" disabled>');
    expect(html).toContain('<link rel="stylesheet" crossorigin href="/assets/app-1.css" disabled>');
  });

  it("moves the module script and its preloads, in their order, after the frame to the body's end", () => {
    const html = withFirstPaintInline(PAGE, "restore();", sheet);
    const frame = html.indexOf('<div class="start-frame">');
    const script = html.indexOf('<script type="module" crossorigin src="/assets/app-1.js"></script>');
    const preload = html.indexOf('<link rel="modulepreload" crossorigin href="/assets/runtime-1.js">');
    expect(script).toBeGreaterThan(frame);
    expect(preload).toBeGreaterThan(script);
    expect(html.indexOf("</body>")).toBeGreaterThan(preload);
    expect(html.slice(0, html.indexOf("</head>"))).not.toMatch(/type="module"|modulepreload/);
  });

  it("keeps a replacement pattern in a sheet as it is", () => {
    const html = withFirstPaintInline(PAGE, "a = '$&';", (file) => (file.includes("app") ? "b::after{content:'$1'}" : ".x{}"));
    expect(html).toContain("<script>a = '$&';</script>");
    expect(html).toContain("<style>b::after{content:'$1'}</style>");
  });

  it.each([
    ["a page without the head script", PAGE.replace('<script src="/start-frame.js"></script>', ""), "x();", sheet, /no <script/],
    ["a script that would end its element", PAGE, "x('</script>');", sheet, /contains "<\/script"/],
    ["a sheet that would end its element", PAGE, "x();", () => "a{}</style>", /contains "<\/style"/],
    ["a linked sheet the build did not write", PAGE, "x();", () => null, /did not write/],
    ["a page without a body's end", PAGE.replace("</body>", ""), "x();", sheet, /no <\/body>/],
  ])("refuses %s", (_what, page, script, sheets, message) => {
    expect(() => withFirstPaintInline(page, script, sheets)).toThrow(message);
  });
});
