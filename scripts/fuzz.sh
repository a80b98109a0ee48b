#!/usr/bin/env bash
# Builds the libFuzzer targets of native/fuzz in build-fuzz/ (clang, with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each one for a
# short round over its seed corpus in native/fuzz/corpus/<target>/. Inputs that
# find new paths go to build-fuzz/corpus/<target>/ (copy the useful ones into
# the repository's corpus), a crashing input to build-fuzz/findings/. Fails
# when a target crashes, breaks one of its properties, times out or runs out
# of memory.
#
#   ./scripts/fuzz.sh [seconds per target, default 20] [target ...]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(args_decoding statement_guard row_reader)

# Inputs stay short: long enough for every path of the decoders, short enough
# that a round is quick and the same on every machine.
declare -A max_len=([args_decoding]=4096 [statement_guard]=2048 [row_reader]=2048)
declare -A dict=([args_decoding]=native/fuzz/json.dict [statement_guard]=native/fuzz/sql.dict)

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
      -DCMAKE_CXX_COMPILER=clang++ -DQUILLBEE_FUZZ=ON -DQUILLBEE_TESTS=OFF \
      -DQUILLBEE_SKIP_WEB_BUILD=ON >/dev/null || exit 1
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null || exit 1

failed=0
mkdir -p build-fuzz/findings
# The targets run side by side (each is one process on one core), then report in order.
declare -A pid=()
for target in "${targets[@]}"; do
  found="build-fuzz/corpus/$target"
  log="build-fuzz/fuzz_$target.log"
  mkdir -p "$found"
  options=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10
           -rss_limit_mb=2048 -print_final_stats=1
           -artifact_prefix="build-fuzz/findings/$target-")
  [[ -n "${dict[$target]:-}" ]] && options+=(-dict="${dict[$target]}")
  "build-fuzz/fuzz/fuzz_$target" "${options[@]}" "$found" "native/fuzz/corpus/$target" >"$log" 2>&1 &
  pid[$target]=$!
done
for target in "${targets[@]}"; do
  found="build-fuzz/corpus/$target"
  log="build-fuzz/fuzz_$target.log"
  wait "${pid[$target]}"
  status=$?
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$')"
  if [[ $status -eq 0 ]]; then
    echo "fuzz_$target: ${runs:-?} runs in ${seconds} s, no crash (corpus found so far: $(ls "$found" | wc -l) inputs)"
  else
    failed=$((failed + 1))
    echo "fuzz_$target: FAILED after ${runs:-?} runs (exit $status); see $log"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|property broken|artifact_prefix|Test unit written)" "$log" | head -8
  fi
done
[[ $failed -eq 0 ]]
