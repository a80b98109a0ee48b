// Writes the package's copyright file: packaging/copyright followed by one paragraph for each
// library the interface bundles, with the library's own licence text, which its licence asks to be
// carried with every copy. The libraries are those the lockfile installs for the interface itself
// (not its build and test tools), so the list follows the lockfile without being kept by hand.
//
//   node packaging/bundled-licences.mjs WEB_DIR HEAD_FILE EXTRA_NOTICE... OUT_FILE
//
// EXTRA_NOTICE names a Debian copyright file of a library compiled into the program ("name=path").
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [webDir, headFile, ...rest] = process.argv.slice(2);
const outFile = rest.pop();
if (!webDir || !headFile || !outFile) {
  console.error("usage: node packaging/bundled-licences.mjs WEB_DIR HEAD_FILE [NAME=COPYRIGHT_FILE...] OUT_FILE");
  process.exit(2);
}

/** A licence text as a DEP-5 field's continuation lines: indented, empty lines as " .". */
const continuation = (text) =>
  text
    .replace(/\r\n?/g, "\n")
    .trim()
    .split("\n")
    .map((line) => (line.trim() === "" ? " ." : ` ${line.trimEnd()}`))
    .join("\n");

// Debian keeps the Apache License's text once, in common-licenses; a copyright file refers to it.
const APACHE_START = /^\s*Apache License\s*\n\s*Version 2\.0, January 2004[\s\S]*$/m;
const APACHE_REFERENCE = "On Debian systems, the full text of the Apache License 2.0 is in /usr/share/common-licenses/Apache-2.0.";

function licenceText(dir) {
  const names = readdirSync(dir);
  const file = names.find((name) => /^(licen[cs]e|copying)(\.(md|txt))?$/i.test(name));
  if (!file) throw new Error(`${dir} carries no licence file`);
  const notice = names.find((name) => /^notice(\.(md|txt))?$/i.test(name));
  const text = readFileSync(join(dir, file), "utf8").replace(APACHE_START, APACHE_REFERENCE);
  return notice ? `${text}\n\n${readFileSync(join(dir, notice), "utf8")}` : text;
}

const lock = JSON.parse(readFileSync(join(webDir, "package-lock.json"), "utf8"));
const bundled = Object.entries(lock.packages)
  .filter(([path, entry]) => path.startsWith("node_modules/") && !entry.dev && !entry.optional)
  .map(([path, entry]) => ({ name: path.slice("node_modules/".length), version: entry.version, license: entry.license ?? "see below" }))
  .sort((a, b) => (a.name < b.name ? -1 : 1));

const paragraphs = bundled.map(({ name, version, license }) =>
  [
    `Files: interface/${name}/*`,
    `Comment: ${name} ${version}, bundled in the program's interface.`,
    `Copyright: the ${name} authors (see the licence text)`,
    `License: ${license}`,
    continuation(licenceText(join(webDir, "node_modules", name))),
  ].join("\n"),
);
for (const pair of rest) {
  const [name, file] = pair.split("=");
  paragraphs.push(
    [`Files: compiled-in/${name}/*`, `Comment: ${name}, compiled into the program; its Debian copyright file follows.`,
     "Copyright: see the text below", "License: see-below", continuation(readFileSync(file, "utf8"))].join("\n"),
  );
}

writeFileSync(outFile, `${readFileSync(headFile, "utf8").trimEnd()}\n\n${paragraphs.join("\n\n")}\n`);
