#!/usr/bin/env python3
"""How soon the analyser follows one recording into the next: real pieces back to back.

Every labelled piece of the real-recordings development set is played once as the second piece
of a pair, after a piece in another key drawn with a fixed seed. Three sets of pairs:
  start  the first 90 s of one piece, then the first 60 s of the next, no pause;
  pause  the same with 2 s of silence between them;
  mid    90 s from 30 s into one piece, then 60 s from 45 s into the next, no pause: a change of
         key in the middle of the music, with no opening to hear first;
  alone  each second piece on its own from its start: heard afresh, as a rule that knew where
         the next piece begins would hear it in the start pairs.
For each set it prints the share of pairs whose second key shows within 15 s of the change (all
pieces, and those whose label every voter agreed on) and the median delay.

    python3 tests/eval/real_key_pairs.py REAL_DEV_DIR [--wav DIR] [--analyser BIN] [--out DIR]

REAL_DEV_DIR holds labels.json; --wav is where its build.sh wrote the WAV files (/tmp/real-dev/wav
by default). Needs sox. The pairs are made once into --out and kept there."""

import argparse
import json
import os
import random
import statistics
import subprocess
from concurrent.futures import ThreadPoolExecutor

FIRST_SECONDS, SECOND_SECONDS, PAUSE_SECONDS = 90, 60, 2
MID_START_FIRST, MID_START_SECOND = 30, 45
WITHIN_SECONDS = 15.0
KINDS = ("start", "pause", "mid", "alone")


def seconds_of(path):
    return float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True).stdout)


def draw_pairs(pieces, seed):
    """Each piece as the second of a pair, after one in another key."""
    rng = random.Random(seed)
    pairs = []
    for second in pieces:
        first = rng.choice(pieces)
        while first["key_code"] == second["key_code"]:
            first = rng.choice(pieces)
        pairs.append((first, second))
    return pairs


def make_pair(kind, first_wav, second_wav, out):
    """Writes the pair's file; returns the second piece's start in it, in seconds."""
    if kind == "mid":
        skip_first = max(0.0, min(MID_START_FIRST, seconds_of(first_wav) - FIRST_SECONDS))
        skip_second = max(0.0, min(MID_START_SECOND, seconds_of(second_wav) - SECOND_SECONDS))
    else:
        skip_first = skip_second = 0.0
    head, tail = out + ".a.wav", out + ".b.wav"
    pause = ["pad", "0", str(PAUSE_SECONDS)] if kind == "pause" else []
    subprocess.run(["sox", first_wav, head, "trim", str(skip_first), str(FIRST_SECONDS)] + pause, check=True, stderr=subprocess.DEVNULL)
    subprocess.run(["sox", second_wav, tail, "trim", str(skip_second), str(SECOND_SECONDS)], check=True, stderr=subprocess.DEVNULL)
    change = seconds_of(head)
    subprocess.run(["sox", head, tail, out], check=True)
    os.remove(head)
    os.remove(tail)
    return change


def delay_to_second_key(analyser, wav, change, key_code):
    """Seconds from the change to the first reading of the second piece's key, or None."""
    run = subprocess.run([analyser, "--json", "--stream", wav], capture_output=True, text=True, check=True)
    for line in run.stdout.splitlines():
        event = json.loads(line)
        if event.get("event") == "key" and event["time"] >= change and event["key_code"] == key_code:
            return event["time"] - change
    return None


def share_within(delays):
    return 100.0 * sum(d is not None and d <= WITHIN_SECONDS for d in delays) / len(delays)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("real_dev")
    parser.add_argument("--wav", default="/tmp/real-dev/wav")
    parser.add_argument("--analyser", default="build/tools/ardix-key-analyse")
    parser.add_argument("--out", default="/tmp/ardix-real-key-pairs")
    parser.add_argument("--seed", type=int, default=11)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()

    labels = json.load(open(os.path.join(args.real_dev, "labels.json")))["songs"]
    pieces = [p for p in labels if p.get("key_code", -1) >= 0]
    pairs = draw_pairs(pieces, args.seed)
    wav = lambda piece: os.path.join(args.wav, piece["stem"] + ".wav")

    def measure(job):
        kind, index, (first, second) = job
        if kind == "alone":
            return kind, second["votes"], delay_to_second_key(args.analyser, wav(second), 0.0, second["key_code"])
        folder = os.path.join(args.out, kind)
        os.makedirs(folder, exist_ok=True)
        out = os.path.join(folder, "pair%03d.wav" % index)
        change_file = out + ".change"
        if not os.path.exists(change_file):
            change = make_pair(kind, wav(first), wav(second), out)
            open(change_file, "w").write(repr(change))
        change = float(open(change_file).read())
        return kind, second["votes"], delay_to_second_key(args.analyser, out, change, second["key_code"])

    jobs = [(kind, i, pair) for kind in KINDS for i, pair in enumerate(pairs)]
    with ThreadPoolExecutor(args.jobs) as pool:
        results = list(pool.map(measure, jobs))

    for kind in KINDS:
        delays = [d for k, votes, d in results if k == kind]
        unanimous = [d for k, votes, d in results if k == kind and votes == 5]
        median = statistics.median(d if d is not None else float("inf") for d in delays)
        print("%-5s %d %s: second key within %.0f s %.1f %% (unanimous labels %.1f %%), median delay %.1f s"
              % (kind, len(delays), "pieces" if kind == "alone" else "pairs", WITHIN_SECONDS, share_within(delays), share_within(unanimous), median))


if __name__ == "__main__":
    main()
