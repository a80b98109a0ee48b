import { readdirSync } from "node:fs";
import { resolve } from "node:path";
import react from "@vitejs/plugin-react";
import { loadEnv, type Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { LOCAL_DATABASE_KEY } from "./src/app/web/localKeys.ts";
import {
  COPY_WORKER_URL_MODULE,
  databaseWorkerFromHead,
  databaseWorkerPlugin,
  WORKER_URL_MODULE,
  withoutOpfsProxy,
} from "./vite/databaseWorker.ts";
import { firstPaintInlinePlugin } from "./vite/firstPaint.ts";
import { desktopOnlyPlugin, siteLinksPlugin, webEditionPlugins } from "./vite/webEdition.ts";

const root = import.meta.dirname;

/** The newest schema version: the number of migration scripts (data/schemaVersion.ts). */
const schemaVersion = readdirSync(resolve(root, "../native/migrations")).filter((name) => /^\d{4}_[a-z0-9_]+\.sql$/.test(name)).length;

/**
 * The app page's first script is small and loads the screens beside its first question to the
 * native side (src/app/boot.tsx). The screens' style sheets come with the page. In the web
 * edition, whose files come over the network, the page also starts the screens' download while the
 * first script still runs. It is preloaded as a module: the browser then compiles it on a thread of
 * its own as it arrives. A plain script download would leave the compiling to the import, on the
 * page's thread, in the same task that starts the database worker, and the worker cannot start until
 * that task has ended (a fifth of a second for the screens). The web edition's page paints no frame
 * before its script, so there is no first paint for the compiling to hold back. The desktop window
 * serves its files from memory in a millisecond, and there a preload only holds the frame app.html
 * paints back: the native side unpacks the large chunk while the style sheets behind it wait, and
 * the page's load waits for it.
 */
function preloadScreens(options: { scripts: boolean }): Plugin {
  const screens = resolve(root, "src/app/screens.tsx");
  return {
    name: "quillbee-preload-screens",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(html, ctx) {
        const bundle = ctx.bundle;
        // Only the app page loads the screens; the website's pages have scripts of their own.
        if (!bundle || !ctx.filename.endsWith("app.html")) return html;
        const chunk = Object.values(bundle).find((c) => c.type === "chunk" && c.facadeModuleId === screens);
        if (!chunk || chunk.type !== "chunk") return html;
        const fresh = (file: string) => !html.includes(`/${file}"`);
        const scripts = (options.scripts ? [chunk.fileName, ...chunk.imports] : [])
          .filter(fresh)
          .map((file) => `<link rel="modulepreload" crossorigin href="/${file}">`);
        // Its styles come with the page, and before the page's own, in the order they had when the
        // screens were part of the first script (which imported them ahead of the app's style sheet).
        const styles = [...(chunk.viteMetadata?.importedCss ?? [])]
          .filter(fresh)
          .map((file) => `<link rel="stylesheet" crossorigin href="/${file}">`);
        const firstStyle = html.indexOf('<link rel="stylesheet"');
        const at = firstStyle >= 0 ? firstStyle : html.indexOf("</head>");
        return html.slice(0, at) + [...styles, ...scripts].map((tag) => `${tag}\n    `).join("") + html.slice(at);
      },
    },
  };
}

/**
 * The web edition's app page opens on the sign-in or on the browser's own data, not always on the
 * application's frame that app.html paints before its script runs: its build leaves that frame out.
 */
export function withoutStartFrame(html: string): string {
  return html.replace(/[ \t]*<!-- start-frame:[\s\S]*?<!-- \/start-frame -->\n?/, "");
}

function leaveOutStartFrame(): Plugin {
  return {
    name: "quillbee-leave-out-start-frame",
    transformIndexHtml: {
      order: "pre",
      handler: (html, ctx) => (ctx.filename.endsWith("app.html") ? withoutStartFrame(html) : html),
    },
  };
}

// `--mode web` builds the web edition and the website for a web host; the default build is the
// desktop program's embedded interface (the app page alone).
export default defineConfig(({ mode }) => {
  const web = mode === "web";
  const env = loadEnv(mode, root, "VITE_");
  const pages: Record<string, string> = { app: resolve(root, "app.html") };
  const databaseWorkerEntry = resolve(root, "src/data/web/databaseWorkerEntry.ts");
  // Without an account the page opens the browser's own data first, and the worker reads it at once.
  const hasAccount = Boolean(env.VITE_QUILLBEE_BACKEND_URL && env.VITE_QUILLBEE_BACKEND_KEY);
  if (web) pages.site = resolve(root, "index.html");
  return {
  root,
  base: "/",
  define: { __QUILLBEE_SCHEMA_VERSION__: JSON.stringify(schemaVersion) },
  plugins: [
    react(),
    preloadScreens({ scripts: web }),
    siteLinksPlugin(env),
    databaseWorkerPlugin({
      [WORKER_URL_MODULE]: databaseWorkerEntry,
      [COPY_WORKER_URL_MODULE]: resolve(root, "src/data/web/storeCopyWorkerEntry.ts"),
    }),
    withoutOpfsProxy(),
    ...(web
      ? [leaveOutStartFrame(), databaseWorkerFromHead(databaseWorkerEntry, hasAccount ? null : LOCAL_DATABASE_KEY), ...webEditionPlugins(env)]
      : [desktopOnlyPlugin(), firstPaintInlinePlugin(root)]),
  ],
  resolve: {
    alias: web ? [] : [{ find: /^\.\/systemFonts\.css$/, replacement: resolve(root, "src/styles/systemFonts.linux.css") }],
  },
  server: {
    // The desktop window points at this port while the interface is developed.
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: web ? "dist-web" : "dist",
    emptyOutDir: true,
    rolldownOptions: {
      input: pages,
      // Plain ASCII scripts (other characters written as escapes) stay one-byte strings in the
      // page: a single typographic quote made the whole screens' script a two-byte string, to be
      // converted on arrival and scanned at twice the size when compiled.
      output: { charset: "ascii" },
    },
  },
  test: {
    environment: "happy-dom",
    setupFiles: ["src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}", "vite/**/*.test.ts"],
    // The tests run as a build that names its website; a test without one says so itself.
    env: { VITE_QUILLBEE_SITE: "https://quillbee.example" },
    // A limit for a hung test, not a speed check: the tests that drive a real loopback server or
    // a full page take a few seconds when the machine is busy.
    testTimeout: 20_000,
  },
  };
});
