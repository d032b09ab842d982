#!/usr/bin/env bash
# Checks that a change left the offline analyser's results as they were: runs a reference build
# and a new build of ardix-key-analyse on the built-in demo and on folders of audio, in every
# output format, and compares their outputs byte for byte.
#
#   scripts/analyser-output-unchanged.sh REFERENCE_ANALYSER NEW_ANALYSER FOLDER...
#
# The benchmark keeps its rendered songs when ARDIX_SONGS_FOLDER names a folder:
#   ARDIX_SONGS_FOLDER=/tmp/songs build/benchmarks/ardix_benchmarks --benchmark_filter=analyserFolder
set -euo pipefail

if [[ $# -lt 3 ]]; then
    sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi

reference=$1
new=$2
shift 2

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

runs=(
    "demo-text|"
    "demo-stream|--format json --stream"
    "folders-jsonl|--format json"
    "folders-stream|--format json --stream --jobs 2"
    "folders-csv|--format csv --jobs 1"
    "folders-text|--notation camelot"
    "folders-block|--format json --stream --block 777"
)

failed=0
for run in "${runs[@]}"; do
    name=${run%%|*}
    read -r -a args <<< "${run#*|}"
    inputs=()
    [[ $name == demo-* ]] || inputs=("$@")
    "$reference" "${args[@]}" "${inputs[@]}" > "$out/$name.reference" 2>&1 || true
    "$new" "${args[@]}" "${inputs[@]}" > "$out/$name.new" 2>&1 || true
    if cmp -s "$out/$name.reference" "$out/$name.new"; then
        echo "same: $name ($(wc -l < "$out/$name.new") lines)"
    else
        echo "DIFFERENT: $name"
        diff "$out/$name.reference" "$out/$name.new" | head -n 10
        failed=1
    fi
done

exit $failed
