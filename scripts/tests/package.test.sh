#!/usr/bin/env bash
# The build installed and packaged as a desktop application, from an existing build folder:
#   - `cmake --install` into a staging folder: the program, the desktop entry and the AppStream
#     metadata (both validated by Debian's own validators) and the icon at each theme size;
#   - scripts/package.sh: the package's fields, contents and lintian's verdict;
#   - the program unpacked from the package, started headless, answering.
#
#   bash scripts/tests/package.test.sh [BUILD_DIR]
set -uo pipefail
cd "$(dirname "$0")/../.." || exit 1
build="${1:-build}"
id=app.quillbee.Quillbee
work="$(mktemp -d)"
program=""
cleanup() {
  [[ -n "$program" ]] && kill "$program" 2>/dev/null && wait "$program" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failed=0
ok() { echo "ok - $1"; }
fail() { echo "not ok - $1"; failed=1; }
check() {  # check NAME COMMAND...
  local name="$1"; shift
  if "$@" >"$work/out" 2>&1; then ok "$name"; else fail "$name"; sed 's/^/    /' "$work/out"; fi
}
# The width and height a PNG's header states.
png_size() { od -An -j16 -N8 -tu1 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

# --- the install rules ---
stage="$work/stage"
check "cmake --install writes into a staging folder" \
  env DESTDIR="$stage" cmake --install "$build" --prefix /usr
for file in usr/bin/quillbee "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
            usr/share/doc/quillbee/copyright usr/share/man/man1/quillbee.1.gz; do
  [[ -f "$stage/$file" ]] && ok "installed $file" || fail "installed $file"
done
check "the desktop entry is valid" desktop-file-validate "$stage/usr/share/applications/$id.desktop"
check "the AppStream metadata is valid" appstreamcli validate --no-net --pedantic \
  "$stage/usr/share/metainfo/$id.metainfo.xml"
entry="$stage/usr/share/applications/$id.desktop"
for line in "Name=Quillbee" "Comment=Quillbee — a study companion for university students" \
            "Icon=$id" "StartupWMClass=Quillbee" "Exec=quillbee"; do
  grep -qxF "$line" "$entry" && ok "the desktop entry has $line" || fail "the desktop entry has $line"
done
grep -qE '^Categories=(.*;)?Education;' "$entry" && ok "the desktop entry is in Education" ||
  fail "the desktop entry is in Education"
meta="$stage/usr/share/metainfo/$id.metainfo.xml"
for part in "<launchable type=\"desktop-id\">$id.desktop</launchable>" '<release version="1.4.0"' \
            '<content_rating type="oars-1.1"' "<p>Quillbee — a study companion for university students</p>"; do
  grep -qF "$part" "$meta" && ok "the metadata has $part" || fail "the metadata has $part"
done
while read -r folder pixels; do
  icon="$stage/usr/share/icons/hicolor/$folder/apps/$id.png"
  size="$( [[ -f "$icon" ]] && png_size "$icon")"
  [[ "$size" == "${pixels}x${pixels}" ]] && ok "the $folder icon is ${pixels} px" ||
    fail "the $folder icon is ${pixels} px (found: ${size:-none})"
done <<'SIZES'
32x32 32
128x128 128
128x128@2 256
256x256 256
512x512 512
SIZES

# --- the package ---
check "scripts/package.sh builds the package" ./scripts/package.sh "$build"
deb="$build/Quillbee-Linux.deb"
field() { dpkg-deb -f "$deb" "$1" 2>/dev/null; }
[[ "$(field Package)" == quillbee ]] && ok "the package is quillbee" || fail "the package is quillbee"
[[ "$(field Version)" == 1.4.0 ]] && ok "its version is 1.4.0" || fail "its version is 1.4.0"
# libcurl4 is named by hand: the program loads it at its first request rather than linking it.
for dependency in libc6 libwebkit2gtk-4.1-0 libsqlite3-0 libsoup-3.0-0 libcurl4; do
  field Depends | grep -q "\b$dependency\b" && ok "it depends on $dependency" ||
    fail "it depends on $dependency (Depends: $(field Depends))"
done
field Description | grep -qF "Quillbee — a study companion for university students" &&
  ok "it carries the description" || fail "it carries the description"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for file in ./usr/bin/quillbee "./usr/share/applications/$id.desktop" \
            "./usr/share/metainfo/$id.metainfo.xml" ./usr/share/doc/quillbee/copyright \
            "./usr/share/icons/hicolor/512x512/apps/$id.png"; do
  grep -qxF "$file" "$work/contents" && ok "it holds $file" || fail "it holds $file"
done
check "lintian finds no error and no warning in it" lintian --fail-on error,warning --tag-display-limit 0 "$deb"
# Its notes below warnings stay visible in the log.
sed 's/^/    /' "$work/out" | grep -E '^    [IWE]:' || true

# The licences of what the program bundles travel with it: each library the lockfile installs for
# the interface itself has a paragraph in the copyright, with its licence's own text.
copyright="$stage/usr/share/doc/quillbee/copyright"
missing_notices="$(node -e '
  const fs = require("fs");
  const lock = JSON.parse(fs.readFileSync(process.argv[1], "utf8"));
  const text = fs.readFileSync(process.argv[2], "utf8");
  for (const [path, entry] of Object.entries(lock.packages)) {
    if (!path.startsWith("node_modules/") || entry.dev || entry.optional) continue;
    const name = path.slice("node_modules/".length);
    if (!text.includes(`Files: interface/${name}/*`)) console.log(name);
  }' web/package-lock.json "$copyright" 2>&1)"
[[ -z "$missing_notices" ]] && ok "the copyright names every bundled library" ||
  fail "the copyright names every bundled library (missing: $missing_notices)"
for notice in "Permission is hereby granted, free of charge" "Apache License" "ISC License" "nlohmann"; do
  grep -qF "$notice" "$copyright" && ok "the copyright carries \"$notice\"" || fail "the copyright carries \"$notice\""
done

# --- the unpacked program ---
unpacked="$work/unpacked"
dpkg-deb -x "$deb" "$unpacked"
binary="$unpacked/usr/bin/quillbee"
# Built as Debian builds its own: relocations bound at load time and then read-only, a stack
# protector, and fortified library calls.
headers="$(readelf -lW "$binary")" dynamic="$(readelf -dW "$binary")" symbols="$(readelf --dyn-syms -W "$binary")"
grep -q GNU_RELRO <<<"$headers" && ok "the program has read-only relocations" ||
  fail "the program has read-only relocations"
grep -qE 'BIND_NOW|FLAGS_1.*NOW' <<<"$dynamic" && ok "the program binds its symbols at load time" ||
  fail "the program binds its symbols at load time"
grep -q '__stack_chk_fail' <<<"$symbols" && ok "the program has a stack protector" ||
  fail "the program has a stack protector"
grep -qE '__[a-z]+_chk@' <<<"$symbols" && ok "the program uses fortified calls" ||
  fail "the program uses fortified calls"
# On the command line, as command-line programs answer.
"$binary" --help >"$work/help" 2>&1; status=$?
[[ $status -eq 0 ]] && grep -q -- '--headless' "$work/help" && grep -q QUILLBEE_DATA_DIR "$work/help" &&
  ok "quillbee --help prints the help and ends with 0" || fail "quillbee --help prints the help and ends with 0 ($status)"
[[ "$("$binary" --version)" == "quillbee 1.4.0" ]] && ok "quillbee --version prints the version" ||
  fail "quillbee --version prints the version"
"$binary" --bogus >/dev/null 2>&1; status=$?
[[ $status -eq 2 ]] && ok "an unknown option ends with 2" || fail "an unknown option ends with 2 ($status)"
MANWIDTH=80 man -l "$unpacked/usr/share/man/man1/quillbee.1.gz" 2>/dev/null | grep -q QUILLBEE_SHELL_TOKEN &&
  ok "man quillbee names the environment" || fail "man quillbee names the environment"
mkdir -p "$work/data"
# Started in the data folder, so that nothing it could find beside it comes from the build; its
# first line says where it listens (a free port of its choosing).
# With no display, it says so and serves the interface instead.
exec 3< <(cd "$work/data" && QUILLBEE_DATA_DIR="$work/data" DISPLAY= WAYLAND_DISPLAY= \
            exec "$unpacked/usr/bin/quillbee" 2>"$work/headless.err")
program=$!
address=""
while [[ -z "$address" ]] && read -r -t 60 -u 3 line; do
  address="$(grep -o 'http://127\.0\.0\.1:[0-9]*/?access=[A-Za-z0-9_-]*' <<<"$line")"
done
if [[ -n "$address" ]]; then
  ok "the unpacked program starts headless"
  grep -q "No display was found" "$work/headless.err" && ok "it says that no display was found" ||
    fail "it says that no display was found"
  base="${address%%/?access=*}"
  # The printed code is traded once for a session, as the page does.
  token="$(curl -sS -X POST -H "X-Quillbee-Code: ${address##*access=}" "$base/session" |
           sed -n 's/.*"session":"\([0-9a-f]*\)".*/\1/p')"
  info="$(curl -sS -X POST -H "X-Quillbee-Token: $token" -H 'Content-Type: application/json' -d '{}' \
          "$base/ipc/app_info")"
  grep -q '"version":"1.4.0"' <<<"$info" && ok "it answers app_info" || fail "it answers app_info: $info"
  page="$(curl -sS "$base/app.html")"
  grep -q '<title>Quillbee</title>' <<<"$page" && ok "it serves its embedded page" ||
    fail "it serves its embedded page"
else
  fail "the unpacked program starts headless"
  sed 's/^/    /' "$work/headless.err"
fi

exit $failed
