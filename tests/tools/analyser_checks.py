#!/usr/bin/env python3
"""The offline analyser as a user runs it: the demo, files in three formats, JSON output,
French names, and a one-line error with a non-zero status for files it cannot read."""

import glob
import json
import os
import subprocess
import sys
import tempfile

ANALYSER = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args, timeout=120):
    return subprocess.run([ANALYSER, *args], capture_output=True, text=True, timeout=timeout)


def ardix_blocks():
    return set(glob.glob("/dev/shm/*Ardix*"))


blocks_before = ardix_blocks()

# The demo: E-flat major, played 11.7 cents sharp.
demo = run()
check(demo.returncode == 0, f"demo exit status {demo.returncode}: {demo.stderr}")
summary = demo.stdout.strip().splitlines()[-1] if demo.stdout.strip() else ""
check(summary.startswith("Summary: E\u266d major"), f"demo summary: {summary!r}")

# JSON in French: one object per line, the last one the summary.
lines = run("--json", "--lang", "fr").stdout.strip().splitlines()
objects = [json.loads(line) for line in lines]
check(len(objects) > 40, f"only {len(objects)} JSON objects for 24 s of demo")
for o in objects:
    missing = {"time", "key_code", "key", "confidence", "tuning_cents", "chord_code", "chord"} - o.keys()
    check(not missing, f"JSON object without {missing}: {o}")
last = objects[-1] if objects else {}
check(last.get("summary") is True, f"last object is not the summary: {last}")
check(last.get("key_code") == 3 and last.get("key") == "Mi\u266d majeur", f"summary key: {last}")
check(abs(last.get("tuning_cents", 99) - 11.7) < 2.0, f"summary tuning: {last}")
check(all(b["time"] > a["time"] for a, b in zip(objects[:-2], objects[1:-1])), "publication times do not rise")

with tempfile.TemporaryDirectory() as folder:
    # An A major triad over its root, in each format the analyser reads.
    for extension in ("wav", "aiff", "flac"):
        path = os.path.join(folder, "a-major." + extension)
        subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path, "synth", "12",
                        "sine", "110", "sine", "220", "sine", "277.18", "sine", "329.63",
                        "remix", "1-4", "1-4", "gain", "-6"], check=True, capture_output=True)
        result = run("--json", path)
        check(result.returncode == 0, f"{extension}: exit status {result.returncode}: {result.stderr}")
        if result.returncode == 0:
            final = json.loads(result.stdout.strip().splitlines()[-1])
            check(final.get("key_code") == 9, f"{extension}: A major expected, got {final}")
            check(final.get("chord_code") == 9, f"{extension}: chord A expected, got {final}")

    # An AIFF whose sound follows a thousand comment chunks, each declaring 65535 comments in
    # ten bytes: analysed like any other, without spending minutes on the comments first.
    with open(os.path.join(folder, "a-major.aiff"), "rb") as f:
        plain = f.read()
    comments = b"".join(b"COMT" + (2).to_bytes(4, "big") + (65535).to_bytes(2, "big") for _ in range(1000))
    body = plain[12:]
    crafted = os.path.join(folder, "comments.aiff")
    with open(crafted, "wb") as f:
        f.write(b"FORM" + (4 + len(comments) + len(body)).to_bytes(4, "big") + b"AIFF" + comments + body)
    try:
        result = run("--json", crafted, timeout=60)
        final = json.loads(result.stdout.strip().splitlines()[-1]) if result.returncode == 0 else {}
        check(final.get("key_code") == 9, f"comments.aiff: A major expected, got {result.returncode} {final}")
    except subprocess.TimeoutExpired:
        check(False, "comments.aiff: not analysed within 60 s")

    # An AIFF that declares 3000 channels: refused at once (frames that large never finish
    # reading in the framework).
    comm = plain.index(b"COMM")
    many = plain[:comm + 8] + (3000).to_bytes(2, "big") + plain[comm + 10:]
    with open(os.path.join(folder, "channels.aiff"), "wb") as f:
        f.write(many)
    try:
        result = run(os.path.join(folder, "channels.aiff"), timeout=60)
        check(result.returncode == 1 and "cannot read" in result.stderr, f"channels.aiff: {result.returncode} {result.stderr!r}")
    except subprocess.TimeoutExpired:
        check(False, "channels.aiff: no answer within 60 s")

    # Files it cannot read: one line on stderr, status 1, nothing on stdout.
    garbage = os.path.join(folder, "garbage.wav")
    with open(garbage, "wb") as f:
        f.write(b"RIFF\x10\x00\x00\x00WAVEjunk" + os.urandom(3000))
    for path in (os.path.join(folder, "missing.wav"), garbage, folder):
        result = run(path)
        check(result.returncode == 1, f"{path}: exit status {result.returncode}")
        check(len(result.stderr.strip().splitlines()) == 1 and result.stdout == "",
              f"{path}: expected one line of error, got {result.stderr!r} / {result.stdout!r}")

check(ardix_blocks() == blocks_before, f"the analyser left link blocks: {ardix_blocks() - blocks_before}")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
