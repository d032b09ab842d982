#!/usr/bin/env bash
# The tests under the sanitizers, each job in a build folder of its own, built with clang and
# live assertions (a failed jassert is logged, and fails its test):
#   scripts/sanitize.sh asan            unit, host and analyser tests under AddressSanitizer and
#                                       UndefinedBehaviorSanitizer (build-asan); builds the fuzzers
#   scripts/sanitize.sh tsan            the threaded tests under ThreadSanitizer (build-tsan)
#   scripts/sanitize.sh fuzz [SECONDS]  each fuzzer for SECONDS (default 45) from its seed corpus
#                                       (after asan, which builds them); a failing input is kept
#                                       in build-asan/fuzz-findings
# ARDIX_SANITIZE_DIR puts the build folders elsewhere (default: the repository).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
job=${1:?"usage: scripts/sanitize.sh asan|tsan|fuzz [SECONDS]"}
dirs=${ARDIX_SANITIZE_DIR:-$root}
jobs=$(nproc)

# Framework findings are suppressed by name in these files (each says why); none of our code is.
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/sanitizers/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/sanitizers/tsan.supp"

configure() # folder sanitizers extra-options...
{
    local dir=$1 sanitizers=$2
    shift 2
    # -O1 with line tables: fast enough for the suite, with readable sanitizer reports.
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
        -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
        -DARDIX_SANITIZE="$sanitizers" -DARDIX_LIVE_ASSERTIONS=ON -DARDIX_FORMATS=VST3 -DARDIX_BUILD_BENCHMARKS=OFF "$@" >/dev/null
}

case $job in
asan)
    dir=$dirs/build-asan
    configure "$dir" address,undefined -DARDIX_FUZZERS=ON
    cmake --build "$dir" -j"$jobs" --target ardix_unit_tests ardix_host_tests ardix-key-analyse ardix-tag-dump ardix-gallery ardix_fuzzers
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -L 'unit|host|tools'
    ;;
tsan)
    dir=$dirs/build-tsan
    configure "$dir" thread
    cmake --build "$dir" -j"$jobs" --target ardix_unit_tests
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -L threads
    ;;
fuzz)
    dir=$dirs/build-asan
    seconds=${2:-45}
    failed=0
    for fuzzer in "$dir"/fuzz/fuzz_*; do
        name=$(basename "$fuzzer")
        corpus=$(mktemp -d)
        cp "$root/fuzz/corpus/${name#fuzz_}"/* "$corpus"/
        echo "== $name, $seconds s"
        mkdir -p "$dir/fuzz-findings"
        # In a /dev/shm of its own: the link fuzzer's blocks go with it, even after a crash.
        if ! tests/support/with-private-shm.sh "$fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
                -artifact_prefix="$dir/fuzz-findings/$name-" "$corpus" 2>"$corpus.log"; then
            tail -n 60 "$corpus.log"
            failed=$((failed + 1))
        else
            grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+ *DONE' "$corpus.log" || true
        fi
        rm -rf "$corpus" "$corpus.log"
    done
    total=$(ls "$dir"/fuzz/fuzz_* | wc -l)
    echo "fuzz: $((total - failed)) passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
*)
    echo "unknown job '$job': asan, tsan or fuzz" >&2
    exit 2
    ;;
esac
