#!/bin/sh
# Validates a built plug-in bundle with pluginval at strictness 10, under Xvfb, in a /dev/shm and
# a HOME of its own. pluginval is $PLUGINVAL, else ../shared/tools/pluginval beside the project;
# without it the test is reported as skipped (exit 77), never as passed.
#
#   run-pluginval.sh PROJECT_DIR BUNDLE
set -eu
project=$1
bundle=$2
validator=${PLUGINVAL:-$project/../shared/tools/pluginval}

if [ ! -x "$validator" ]; then
    echo "pluginval not found at $validator: skipped"
    exit 77
fi

# pluginval stops with an error when no test says anything for --timeout-ms (30 s by default):
# on a busy machine a test can be that slow without hanging; CTest's timeout still ends a hang.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME=$home exec "$project/tests/support/with-private-shm.sh" \
    "$project/tests/support/with-xvfb.sh" "$validator" --strictness-level 10 --timeout-ms 300000 --validate "$bundle"
