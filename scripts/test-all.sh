#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the native
# suite, the same suite under AddressSanitizer and UndefinedBehaviorSanitizer,
# a short round of crash trials and of fuzzing, the interface's lint (its layer check and
# ESLint), its unit tests and the browser tests.
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --tests || exit 1
source scripts/node-env.sh
quillbee_use_node || exit 1

passed=0
failed=0
failures=()
# Each step has a time limit (QUILLBEE_STEP_LIMIT, 30 minutes unless set): a step that hangs fails
# by its name and the run goes on, well inside CI's 90 minutes. The tests within a step have
# limits of their own (CTest's --timeout, the browser-test runner's), so this one is the last resort.
step_limit="${QUILLBEE_STEP_LIMIT:-30m}"
step() {
  local name="$1"; shift
  echo "=== $name"
  local started=$SECONDS status=0
  timeout --kill-after=30s "$step_limit" "$@" || status=$?
  if ((status == 0)); then passed=$((passed + 1)); echo "--- $name: ok ($((SECONDS - started)) s)"
  else
    ((status == 124 || status == 137)) && echo "--- $name: stopped at its time limit of $step_limit"
    failed=$((failed + 1)); echo "--- $name: FAILED ($((SECONDS - started)) s)"; failures+=("$name")
  fi
}

jobs="$(nproc)"
# Warnings fail these builds: the project's own code compiles without any.
step "build" ./scripts/build.sh -DQUILLBEE_WERROR=ON
step "layer check" python3 native/tools/check_layers.py
step "native tests" ctest --test-dir build -j"$jobs" --output-on-failure --timeout 300
# The set-up scripts' choices, and the build installed and packaged as a desktop application.
step "set-up script tests" bash scripts/tests/node-env.test.sh
step "install and package" bash scripts/tests/package.test.sh build

sanitize() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUILLBEE_SANITIZE=ON \
        -DQUILLBEE_SKIP_WEB_BUILD=ON -DQUILLBEE_WERROR=ON >/dev/null &&
  cmake --build build-sanitize -j"$jobs" &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize -j"$jobs" --output-on-failure --timeout 300
}
export jobs
export -f sanitize
step "native tests (sanitizers)" bash -c sanitize

# A short round of kill -9 trials against the built program (about 20 trials).
step "crash trials" python3 bench/crash_trials.py --trials 20
# A short libFuzzer round per target (clang build in build-fuzz/).
step "fuzzing" ./scripts/fuzz.sh 20

step "asset generator tests" node --test native/tools/embed_assets.test.mjs
step "stand-in tests" node --test "standin/**/*.test.mjs"
if [[ -f web/package.json ]]; then
  step "interface lint" bash -c 'cd web && npm run --silent lint'
  step "interface unit tests" bash -c 'cd web && npm test --silent'
  if [[ -f web/package.json ]] && grep -q '"test:browser"' web/package.json; then
    step "browser tests" bash -c 'cd web && npm run --silent test:browser'
  fi
fi

# Each page case of the page benchmark once, on small data: a case that no longer reaches its end
# fails here rather than going unnoticed until the figures are taken again.
step "page benchmark (quick mode)" node bench/pages_bench.mjs --quick

# The steps that failed are named again at the end, where a log's tail still shows them.
for name in "${failures[@]}"; do echo "failed: $name"; done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
