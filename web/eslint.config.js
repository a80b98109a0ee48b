// The interface's lint: JavaScript's and typescript-eslint's recommended rules, and the two rules of
// hooks (hooks called only where React can keep their order, and effects that name everything they
// use). `npm run lint` runs it with the layer check.
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import { defineConfig } from "eslint/config";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig(
  { ignores: ["dist/", "dist-web/", "node_modules/"] },
  // A disable comment that no rule needs is itself an error.
  { linterOptions: { reportUnusedDisableDirectives: "error" } },
  js.configs.recommended,
  tseslint.configs.recommended,
  {
    rules: {
      // A leading underscore marks what is unused on purpose (an argument a stand-in must accept).
      "@typescript-eslint/no-unused-vars": [
        "error",
        { argsIgnorePattern: "^_", varsIgnorePattern: "^_", caughtErrors: "none", ignoreRestSiblings: true },
      ],
    },
  },
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  // The library's hook reads only the system's preference; screens read the Appearance setting.
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/context/motion.ts"],
    rules: {
      "no-restricted-imports": [
        "error",
        { paths: [{ name: "motion/react", importNames: ["useReducedMotion"], message: "Use useMotionReduced (context/motion), which follows the Appearance setting." }] },
      ],
    },
  },
  { files: ["**/*.mjs", "*.ts", "vite/**/*.ts"], languageOptions: { globals: globals.node } },
  // The website's plain scripts run in the browser as they are.
  { files: ["public/**/*.js"], languageOptions: { globals: globals.browser, sourceType: "script" } },
  // Browser tests run in node and hand functions to the page, which run there.
  { files: ["tests/browser/**"], languageOptions: { globals: { ...globals.node, ...globals.browser } } },
);
