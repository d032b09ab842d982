#!/usr/bin/env bash
# Checks that the C++ lines a change touches follow .clang-format; lines it leaves alone are not
# checked, so older code is reformatted only when it is edited.
#
#   scripts/check-format.sh [--fix] [BASE]
#
# BASE defaults to the merge base with main (origin/main in a clone); when that is the commit
# checked out (a clean clone of main), to the commit before it. Moved files count by the lines
# that changed in the move. Exits 1 with clang-format's corrections when a line is off; --fix
# writes the corrections into the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
    echo "check-format: clang-format is missing (scripts/install-deps.sh installs it)" >&2
    exit 2
fi

fix=0
if [[ ${1:-} == --fix ]]; then
    fix=1
    shift
fi

base=${1:-}
if [[ -z $base ]]; then
    for ref in origin/main main; do
        if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
            base=$(git merge-base HEAD "$ref")
            break
        fi
    done
    if [[ -z $base || $base == "$(git rev-parse HEAD)" ]]; then
        if ! base=$(git rev-parse -q --verify "HEAD~1^{commit}"); then
            echo "check-format: no earlier commit to compare with; nothing to check"
            exit 0
        fi
    fi
fi

# The new side's changed line ranges, per file: "file start:end" lines.
ranges=$(git diff -M -U0 --no-color --diff-filter=AMR "$base" -- '*.cpp' '*.h' | awk '
    /^\+\+\+ / { file = substr($0, 7); next }
    /^@@ / {
        split($3, plus, ",")
        start = substr(plus[1], 2); count = (2 in plus) ? plus[2] : 1
        if (count > 0 && file != "") print file, start ":" start + count - 1
    }')

if [[ -z $ranges ]]; then
    echo "check-format: no C++ lines changed since $(git rev-parse --short "$base")"
    exit 0
fi

failed=0
checked=0
while read -r file; do
    [[ -f $file ]] || continue
    args=()
    while read -r _ lines; do args+=("--lines=$lines"); done < <(grep -F "$file " <<<"$ranges" | awk -v f="$file" '$1 == f')
    checked=$((checked + 1))
    if ((fix)); then
        "$format" --style=file -i "${args[@]}" "$file"
    elif ! "$format" --style=file --dry-run -Werror "${args[@]}" "$file" >/dev/null 2>&1; then
        failed=1
        echo "check-format: $file: changed lines differ from .clang-format:"
        "$format" --style=file "${args[@]}" "$file" | diff -u "$file" - | sed 's/^/    /' || true
    fi
done < <(awk '{ print $1 }' <<<"$ranges" | sort -u)

if ((failed)); then
    echo "check-format: run clang-format on those lines (git clang-format $(git rev-parse --short "$base") does it)" >&2
    exit 1
fi
echo "check-format: the changed lines of $checked files since $(git rev-parse --short "$base") follow .clang-format"
