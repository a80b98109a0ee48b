// Draws the application icons (a bee on a teal tile). No dependencies: shapes are signed distances,
// supersampled, so the same drawing gives the same pixels at every size and on every machine.
//
//   node scripts/draw-icons.mjs                     the web edition's icons, into public/icons (committed;
//                                                   run it again after changing the drawing)
//   node scripts/draw-icons.mjs --desktop DIR ID    the desktop's icons, drawn at build time: the hicolor
//                                                   theme's sizes as DIR/hicolor/SIZE/apps/ID.png and the
//                                                   window's own icons as the C++ source DIR/window_icons.cpp
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { crc32, deflateSync } from "node:zlib";

const webIconsDir = join(dirname(fileURLToPath(import.meta.url)), "..", "public", "icons");

const TEAL_TOP = [0x2f, 0x9a, 0xab];
const TEAL_BOTTOM = [0x1f, 0x7a, 0x89];
const AMBER = [0xe8, 0xa3, 0x3c];
const INK = [0x17, 0x19, 0x1b];
const WHITE = [0xff, 0xff, 0xff];

function roundedBox(x, y, half, radius) {
  const qx = Math.abs(x - 0.5) - half + radius;
  const qy = Math.abs(y - 0.5) - half + radius;
  return Math.hypot(Math.max(qx, 0), Math.max(qy, 0)) + Math.min(Math.max(qx, qy), 0) - radius;
}

// Approximate distance to a rotated ellipse; exact enough for edges a pixel wide.
function ellipse(x, y, cx, cy, rx, ry, angle = 0) {
  const c = Math.cos(angle);
  const s = Math.sin(angle);
  const dx = x - cx;
  const dy = y - cy;
  const u = (dx * c + dy * s) / rx;
  const v = (-dx * s + dy * c) / ry;
  return (Math.hypot(u, v) - 1) * Math.min(rx, ry);
}

/** The bee, in a unit square; returns [rgb, alpha] for the topmost shape at the point, or null. */
function bee(x, y) {
  const body = ellipse(x, y, 0.47, 0.6, 0.25, 0.165);
  const head = ellipse(x, y, 0.74, 0.56, 0.095, 0.095);
  if (head <= 0) return [ellipse(x, y, 0.775, 0.54, 0.024, 0.024) <= 0 ? WHITE : INK, 1];
  if (body <= 0) {
    const stripe = (x > 0.4 && x < 0.47) || (x > 0.54 && x < 0.61);
    return [stripe ? INK : AMBER, 1];
  }
  const wingBack = ellipse(x, y, 0.39, 0.38, 0.1, 0.17, -0.5);
  const wingFront = ellipse(x, y, 0.55, 0.36, 0.1, 0.17, 0.42);
  if (wingBack <= 0 || wingFront <= 0) return [WHITE, 0.93];
  const sting = x < 0.24 && x > 0.16 && Math.abs(y - 0.6) < (x - 0.16) * 0.45;
  if (sting) return [INK, 1];
  return null;
}

function shade(x, y, { fullBleed, glyphScale }) {
  const tile = fullBleed ? -1 : roundedBox(x, y, 0.5, 0.225);
  if (tile > 0) return [0, 0, 0, 0];
  const bg = TEAL_TOP.map((top, i) => top + (TEAL_BOTTOM[i] - top) * y);
  const gx = 0.5 + (x - 0.5) / glyphScale;
  const gy = 0.5 + (y - 0.5) / glyphScale;
  const hit = bee(gx, gy);
  if (!hit) return [...bg, 1];
  const [rgb, a] = hit;
  return [...rgb.map((c, i) => c * a + bg[i] * (1 - a)), 1];
}

export function render(size, style) {
  const samples = 4;
  const rows = [];
  for (let py = 0; py < size; py++) {
    const row = Buffer.alloc(1 + size * 4);
    for (let px = 0; px < size; px++) {
      let r = 0;
      let g = 0;
      let b = 0;
      let a = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const [cr, cg, cb, ca] = shade((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size, style);
          r += cr * ca;
          g += cg * ca;
          b += cb * ca;
          a += ca;
        }
      }
      const o = 1 + px * 4;
      if (a > 0) {
        row[o] = Math.round(r / a);
        row[o + 1] = Math.round(g / a);
        row[o + 2] = Math.round(b / a);
      }
      row[o + 3] = Math.round((a / (samples * samples)) * 255);
    }
    rows.push(row);
  }
  return png(size, Buffer.concat(rows));
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "ascii");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])) >>> 0, 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, raw) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const tile = { fullBleed: false, glyphScale: 1 };
const webIcons = [
  ["favicon-32.png", 32, tile],
  ["icon-192.png", 192, tile],
  ["icon-512.png", 512, tile],
  // Home screens round the corners themselves and want an opaque square.
  ["apple-touch-icon.png", 180, { fullBleed: true, glyphScale: 0.9 }],
  // Maskable icons keep the drawing inside the central safe circle (80 % of the size).
  ["maskable-512.png", 512, { fullBleed: true, glyphScale: 0.72 }],
];

/** The icon theme's folders and the pixels each holds ("@2" folders hold double-resolution icons). */
export const HICOLOR_SIZES = [
  ["32x32", 32],
  ["128x128", 128],
  ["128x128@2", 256],
  ["256x256", 256],
  ["512x512", 512],
];

/** The sizes the window hands its window manager; it scales between them for task bars and switchers. */
export const WINDOW_ICON_SIZES = [32, 64, 128, 256];

/** A C++ source holding each PNG as bytes, for `quillbee::shell::window::window_icon_pngs()`. */
export function windowIconsSource(pngs) {
  const arrays = pngs.map(
    ({ size, bytes }) =>
      `static const unsigned char icon_${size}[] = {\n${[...bytes]
        .map((b) => `0x${b.toString(16).padStart(2, "0")}`)
        .join(",")
        .replace(/((?:0x[0-9a-f]{2},){24})/g, "$1\n")}};\n`,
  );
  const entries = pngs.map(({ size }) => `      {${size}, icon_${size}, sizeof icon_${size}},\n`);
  return (
    "// Drawn by web/scripts/draw-icons.mjs at build time; do not edit.\n" +
    '#include "shell/window/window_icon.h"\n\n' +
    "namespace quillbee::shell::window {\nnamespace {\n" +
    arrays.join("") +
    "}  // namespace\n\nstd::span<const IconPng> window_icon_pngs() {\n" +
    `  static const IconPng pngs[] = {\n${entries.join("")}  };\n` +
    "  return pngs;\n}\n\n}  // namespace quillbee::shell::window\n"
  );
}

function drawDesktopIcons(dir, id) {
  const drawn = new Map();
  const at = (size) => {
    if (!drawn.has(size)) drawn.set(size, render(size, tile));
    return drawn.get(size);
  };
  for (const [folder, size] of HICOLOR_SIZES) {
    const apps = join(dir, "hicolor", folder, "apps");
    mkdirSync(apps, { recursive: true });
    writeFileSync(join(apps, `${id}.png`), at(size));
  }
  writeFileSync(join(dir, "window_icons.cpp"), windowIconsSource(WINDOW_ICON_SIZES.map((size) => ({ size, bytes: at(size) }))));
}

function drawWebIcons() {
  mkdirSync(webIconsDir, { recursive: true });
  for (const [name, size, style] of webIcons) {
    writeFileSync(join(webIconsDir, name), render(size, style));
    console.log(`${name} ${size}x${size}`);
  }
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args[0] === "--desktop" && args.length === 3) drawDesktopIcons(args[1], args[2]);
  else if (args.length === 0) drawWebIcons();
  else {
    console.error("usage: draw-icons.mjs [--desktop DIR ID]");
    process.exit(2);
  }
}
