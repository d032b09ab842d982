#!/usr/bin/env python3
"""The offline analyser as a user runs it: a table of command lines with their exit status and
the shape of their output, the output formats, and broken or crafted files made here."""

import csv
import glob
import io
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

ANALYSER = os.path.abspath(sys.argv[1])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args, stdin=None, stdout=subprocess.PIPE):
    result = subprocess.run([ANALYSER, *args], stdin=stdin, stdout=stdout, stderr=subprocess.PIPE,
                            text=stdout == subprocess.PIPE, timeout=60)
    # A failed jassert (live in the sanitizer builds) fails the test: CTest looks for its line.
    errors = result.stderr if isinstance(result.stderr, str) else result.stderr.decode(errors="replace")
    if "JUCE Assertion failure" in errors:
        print(errors, file=sys.stderr)
    return result


def ardix_blocks():
    # The suite's own blocks; the tagged blocks of test processes running alongside come and go.
    return set(glob.glob("/dev/shm/Ardix*"))


def sox(*args):
    subprocess.run(["sox", *args], check=True, capture_output=True)


blocks_before = ardix_blocks()
work = tempfile.mkdtemp(prefix="ardix-analyser-")
os.chdir(work)

# A major over its root, and what is made from it.
sox("-n", "-r", "48000", "-c", "2", "-b", "16", "a.wav", "synth", "12", "sine", "110", "sine", "220",
    "sine", "277.18", "sine", "329.63", "remix", "1-4", "1-4", "gain", "-6")
sox("a.wav", "a.flac")
wav = open("a.wav", "rb").read()
shutil.copy("a.flac", "flac-named.wav")
shutil.copy("a.wav", "no-extension")
shutil.copy("a.wav", "-dash.wav")
os.makedirs("empty-folder")
os.makedirs("set/inner")
shutil.copy("a.wav", "set/one.wav")
shutil.copy("a.flac", "set/inner/two.flac")
open("set/notes.txt", "w").write("not audio")
open("garbage.wav", "wb").write(b"RIFF\x10\x00\x00\x00WAVEjunk" + os.urandom(3000))

# Broken and crafted: cut short; a 4 KB head whose sizes claim days (WAV data size 0xFFFFFFFF,
# FLAC total of 2^36 - 1 samples, AIFF frame count); FLAC with 8 channels over stereo frames;
# AIFF of 1-bit samples.
open("cut.wav", "wb").write(wav[: len(wav) // 3])
head = bytearray(wav[:4096])
data = head.find(b"data")
head[data + 4:data + 8] = struct.pack("<I", 0xFFFFFFFF)
head[4:8] = struct.pack("<I", 0xFFFFFFFF)
open("streaming.wav", "wb").write(head)
flac = open("a.flac", "rb").read()
info = int.from_bytes(flac[18:26], "big")
open("huge-total.flac", "wb").write(flac[:18] + (info | ((1 << 36) - 1)).to_bytes(8, "big") + flac[26:4096])
open("eight-channels.flac", "wb").write(flac[:18] + (info | (7 << 41)).to_bytes(8, "big") + flac[26:])
sox("a.wav", "a.aiff")
aiff = bytearray(open("a.aiff", "rb").read())
comm = aiff.find(b"COMM")
huge = bytearray(aiff[:4096])
huge[comm + 10:comm + 14] = struct.pack(">I", 0xFFFFFFF0)
open("huge-frames.aiff", "wb").write(huge)
one_bit = bytearray(aiff)
one_bit[comm + 14:comm + 16] = struct.pack(">H", 1)
open("one-bit.aiff", "wb").write(one_bit)

SUMMARY = re.compile(r"^Summary: ")
A_MAJOR = "Summary: A major (11B, 4d)"

# args, exit status, what stdout holds (a regular expression over its last line, or None for
# nothing), lines on stderr (None: any number)
table = [
    ([], 0, r"^Summary: E\u266d major \(5B, 10d\)", 0),
    ([""], 2, None, 1),
    (["--help"], 0, r"bad command line$", 0),
    (["-h"], 0, r"bad command line$", 0),
    (["--version"], 0, r"^ardix-key-analyse \d+\.\d+\.\d+$", 0),
    (["--frobnicate"], 2, None, 1),
    (["--block", "0", "a.wav"], 2, None, 1),
    (["--block", "0x20", "a.wav"], 2, None, 1),
    (["--format", "xml", "a.wav"], 2, None, 1),
    (["--stream", "a.wav"], 2, None, 1),
    (["--notation", "c", "a.wav"], 2, None, 1),
    (["a.wav"], 0, re.escape(A_MAJOR), 0),
    (["flac-named.wav"], 0, re.escape(A_MAJOR), 0),
    (["no-extension"], 0, re.escape(A_MAJOR), 0),
    (["/dev/stdin"], 0, re.escape(A_MAJOR), 0),
    (["-"], 0, re.escape(A_MAJOR), 0),
    (["--", "-dash.wav"], 0, re.escape(A_MAJOR), 0),
    (["missing.wav"], 1, None, 1),
    (["garbage.wav"], 1, None, 1),
    (["empty-folder"], 1, None, 1),
    (["cut.wav"], 0, r"of 4\.00 s$", 1),
    (["streaming.wav"], 0, r"^Summary: no key", 0),   # a streaming writer's placeholder sizes: no damage
    (["huge-total.flac"], 0, r"^Summary: ", 1),
    (["huge-frames.aiff"], 0, r"^Summary: ", 1),
    (["eight-channels.flac"], 1, None, 1),
    (["one-bit.aiff"], 1, None, 1),
    (["set"], 0, r"A major .* set/one\.wav$", 0),
    (["set", "missing.wav"], 1, r"set/one\.wav$", 1),
    (["--notation", "camelot", "a.wav"], 0, re.escape(A_MAJOR), 0),
    (["--notation", "Camelot", "--jobs=2", "--format=TEXT", "a.wav"], 0, re.escape(A_MAJOR), 0),   # both forms, any case
    (["--lang=FR", "--block=512", "a.wav"], 0, r"^R\u00e9sum\u00e9 : La majeur", 0),
    (["--jobs=", "a.wav"], 2, None, 1),
    (["--json=1", "a.wav"], 2, None, 1),
    (["-", "-"], 2, None, 1),                     # two workers would split one stream
    (["-", "a.wav", "--", "-"], 2, None, 1),
    (["/dev/zero"], 1, None, 1),                  # an endless device: refused from its first bytes
]

for args, status, shape, errors in table:
    stdin = open("a.wav", "rb") if args in (["-"], ["/dev/stdin"]) else None
    result = run(*args, stdin=stdin)
    name = " ".join(args) or "(no argument)"
    check(result.returncode == status, f"{name}: exit status {result.returncode}, expected {status}: {result.stderr}")
    lines = result.stdout.strip().splitlines()
    if shape is None:
        check(result.stdout == "", f"{name}: expected no output, got {result.stdout[:200]!r}")
    else:
        check(lines and re.search(shape, lines[-1]), f"{name}: last line {lines[-1] if lines else None!r} !~ {shape}")
    if errors is not None:
        got = len(result.stderr.strip().splitlines())
        check(got == errors, f"{name}: {got} lines on stderr, expected {errors}: {result.stderr!r}")

# The text table: the chord column stays put, times have two decimals; French is UTF-8.
text = run("a.wav").stdout.splitlines()
timeline = text[2:text.index("Key segments:")] if "Key segments:" in text else []
check(len(timeline) > 3, f"timeline: {text}")
check(len({len(line) - len(line.split()[-1]) for line in timeline}) == 1, f"chord column moves: {timeline}")
check(all(re.match(r"^ *\d+\.\d\d s", line) for line in timeline), "times without two decimals")
french = run("--lang", "fr", "a.wav").stdout
check("tonalit\u00e9" in french and "\u00c3" not in french, f"French header: {french.splitlines()[:2]}")
camelot = run("--notation", "camelot", "a.wav").stdout
check(re.search(r"^ +\d+\.\d\d s  11B ", camelot, re.M), f"Camelot timeline: {camelot[:300]}")

# JSON Lines: one object per file with the whole-file key; --stream adds readings and chords.
single = [json.loads(line) for line in run("--json", "a.wav").stdout.splitlines()]
check(len(single) == 1, f"--json: {len(single)} objects for one file")
summary = single[0] if single else {}
expected = {"key_code": 9, "key": "A major", "tonic": "A", "mode": "major", "camelot": "11B", "open_key": "4d"}
check(all(summary.get(k) == v for k, v in expected.items()), f"JSON summary: {summary}")
check(abs(summary.get("concert_a_hz", 0) - 440.0) < 0.5 and abs(summary.get("tuning_cents", 99)) < 2, f"tuning: {summary}")
# One segment of A major; its share is all the file but its first moments, which show no key.
check(summary.get("segments", [{}])[0].get("key_code") == 9 and len(summary.get("shares", [])) == 1
      and summary["shares"][0].get("share") > 0.9, f"segments and shares: {summary}")
check(summary.get("chords") and summary["chords"][0].get("chord") == "A", f"chords: {summary.get('chords')}")
raw = run("--stream", "--json", "--lang", "fr").stdout
check(not re.search(r"\d\.\d{6,}", raw), "JSON numbers with float noise")
stream = [json.loads(line) for line in raw.splitlines()]
kinds = {o.get("event") for o in stream}
check(kinds == {"key", "chord", "summary"}, f"stream events: {kinds}")
check(stream and stream[-1].get("event") == "summary" and stream[-1].get("key") == "Mi\u266d majeur"
      and abs(stream[-1].get("tuning_cents", 0) - 11.7) < 2.0, f"stream summary: {stream[-1] if stream else None}")
times = [o["time"] for o in stream if o.get("event") == "key"]
check(len(times) > 40 and times == sorted(times), "readings do not rise in time")

# A folder in each format: one line per file, in path order.
batch = [json.loads(line) for line in run("--json", "set").stdout.splitlines()]
check([o.get("source") for o in batch] == ["set/inner/two.flac", "set/one.wav"], f"folder JSON: {batch}")
rows = list(csv.reader(io.StringIO(run("--format", "csv", "set", "a.wav").stdout)))
check(len(rows) == 4 and rows[0][:3] == ["file", "key", "key_code"] and all(r[2] == "9" for r in rows[1:]), f"CSV: {rows}")
# CSV and the table leave the chord tracker out: the key's figures are JSON's all the same.
whole = {o["source"]: o for o in (json.loads(line) for line in run("--json", "set", "a.wav").stdout.splitlines())}
check(all((whole[r[0]]["key_code"], whole[r[0]]["confidence"], whole[r[0]]["tuning_cents"], whole[r[0]]["key_share"])
          == (int(r[2]), float(r[7]), float(r[8]), float(r[11])) for r in rows[1:]), f"CSV against JSON: {rows} {whole}")
table_text = run("set", "a.wav").stdout.splitlines()
check(len(table_text) == 4 and len({line.index(" set/") if " set/" in line else line.index(" a.wav") for line in table_text[1:]}) == 1,
      f"text table: {table_text}")

# The reading size never changes the results, nor does the number of files analysed at once.
default = run("--stream", "--json", "a.wav").stdout
check(default == run("--stream", "--json", "--block", "65536", "a.wav").stdout, "--block 65536 changed the results")
check(default == run("--stream", "--json", "--block", "1", "a.wav").stdout, "--block 1 changed the results")
several = ["set", "a.wav", "a.flac", "no-extension", "a.aiff"]
one_at_a_time = run("--stream", "--json", "--jobs", "1", *several).stdout
check(one_at_a_time.count('"summary"') == 6 and one_at_a_time == run("--stream", "--json", "--jobs", "3", "--block", "777", *several).stdout,
      "the files analysed at once changed the results")

# Standard input is read as a stream, in bounded memory: 410 MB of 64-channel audio through a
# pipe (5 minutes at 8 kHz) never sits in memory, in whatever format it comes.
STREAM_CHECK = r"""
import resource, struct, subprocess, sys, threading
channels, rate, seconds = 64, 8000, 400
data = rate * seconds * channels * 2
header = (b"RIFF" + struct.pack("<I", 36 + data) + b"WAVEfmt "
          + struct.pack("<IHHIIHH", 16, 1, channels, rate, rate * channels * 2, channels * 2, 16) + b"data" + struct.pack("<I", data))
analyser = subprocess.Popen([sys.argv[1], "-"], stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
def feed():
    analyser.stdin.write(header)
    second = bytes(rate * channels * 2)
    for _ in range(seconds):
        analyser.stdin.write(second)
    analyser.stdin.close()
writer = threading.Thread(target=feed)
writer.start()
last = analyser.stdout.read().decode().strip().splitlines()[-1]
writer.join()
print(analyser.wait(), resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024, last)
"""
environment = dict(os.environ, ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":quarantine_size_mb=16")
measured = subprocess.run([sys.executable, "-c", STREAM_CHECK, ANALYSER], capture_output=True, text=True, timeout=240, env=environment)
fields = measured.stdout.split(" ", 2)
check(len(fields) == 3 and fields[0] == "0" and int(fields[1]) < 250 and fields[2].startswith("Summary: no key"),
      f"410 MB through standard input: status, peak MB, last line = {measured.stdout!r} {measured.stderr[-300:]!r}")
for name in ("a.flac", "a.aiff"):
    with open(name, "rb") as source:
        piped = subprocess.run(["sh", "-c", f'cat "$1" | "$0" -', ANALYSER, name], capture_output=True, text=True, timeout=60)
    check(piped.returncode == 0 and piped.stderr == "" and piped.stdout.strip().splitlines()[-1].startswith(A_MAJOR),
          f"{name} through a pipe: {piped.returncode} {piped.stdout[-200:]!r} {piped.stderr!r}")

# A folder walk: each real file once, links to folders above followed no further; a name that is
# not UTF-8 analysed (shown with U+FFFD); a FIFO among the files skipped with a line; an
# unreadable subfolder reported, and the run fails.
os.makedirs("walk/sub")
shutil.copy("a.wav", "walk/x.wav")
shutil.copy("a.wav", "walk/sub/y.wav")
open(b"walk/bad\xff\xfe.wav", "wb").write(wav)
os.symlink(".", "walk/s1")
os.symlink(".", "walk/s2")
os.symlink("..", "walk/sub/up")
os.mkfifo("walk/pipe.wav")
result = run("--json", "walk")
sources = [json.loads(line)["source"] for line in result.stdout.splitlines()]
check(result.returncode == 0 and sources == ["walk/bad\udcff\udcfe.wav", "walk/sub/y.wav", "walk/x.wav"],
      f"folder with loops, a FIFO and a non-UTF-8 name: {result.returncode} {sources} {result.stderr!r}")
check(result.stderr.strip().splitlines() == ["ardix-key-analyse: warning: skipped 'walk/pipe.wav': not a regular file"],
      f"the FIFO's line: {result.stderr!r}")

os.makedirs("locked/inner")
shutil.copy("a.wav", "locked/z.wav")
shutil.copy("a.wav", "locked/inner/w.wav")
os.chmod("locked/inner", 0)
as_other_user = []
if os.geteuid() == 0:
    # Root reads any folder: the analyser runs as nobody, as a user would meet the folder.
    as_other_user = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] if shutil.which("setpriv") else None
    os.chmod(work, 0o755)
if as_other_user is None:
    print("skipped without setpriv as root: the unreadable subfolder")
else:
    locked = subprocess.run([*as_other_user, ANALYSER, "locked"], capture_output=True, text=True, timeout=60)
    check(locked.returncode == 1 and locked.stdout.strip().splitlines()[-1].endswith("locked/z.wav")
          and locked.stderr.strip().splitlines() == ["ardix-key-analyse: cannot read the folder 'locked/inner': permission denied"],
          f"an unreadable subfolder: {locked.returncode} {locked.stdout!r} {locked.stderr!r}")
os.chmod("locked/inner", 0o755)

# A file name that is not UTF-8, given by name, written losslessly: JSON escapes its bytes (as
# Python's surrogateescape reads them), CSV and text hold them as they are; a newline in a name
# stays inside its row of the text table.
odd = b"Caf\xe9 \xff.wav"
open(odd, "wb").write(wav)
shutil.copy("a.wav", "new\nline.wav")
names = subprocess.run([ANALYSER, "--json", odd, "new\nline.wav"], capture_output=True, timeout=60)
sources = [os.fsencode(json.loads(line)["source"]) for line in names.stdout.splitlines()]
check(names.returncode == 0 and sources == [odd, b"new\nline.wav"], f"non-UTF-8 name in JSON: {sources} {names.stderr!r}")
names = subprocess.run([ANALYSER, "--format", "csv", odd, "new\nline.wav"], capture_output=True, timeout=60)
rows = list(csv.reader(io.StringIO(names.stdout.decode("utf-8", "surrogateescape"))))
check([os.fsencode(r[0]) for r in rows[1:]] == [odd, b"new\nline.wav"], f"non-UTF-8 name in CSV: {rows}")
names = subprocess.run([ANALYSER, odd, "new\nline.wav"], capture_output=True, timeout=60)
table_rows = names.stdout.splitlines()
check(len(table_rows) == 3 and table_rows[1].endswith(b" " + odd) and table_rows[2].endswith(b" new\\nline.wav"),
      f"non-UTF-8 name and newline in the text table: {table_rows}")
names = subprocess.run([ANALYSER, odd], capture_output=True, timeout=60)
check(names.stdout.startswith(b"Ardix Key, analysing " + odd + b" ("), f"one file by a non-UTF-8 name: {names.stdout[:80]!r}")

# Streaming writers (ffmpeg, sox into a pipe) put placeholder sizes in the header: no warning.
for writer in (["ffmpeg", "-nostdin", "-v", "error", "-i", "a.flac", "-f", "wav", "-"],
               ["ffmpeg", "-nostdin", "-v", "error", "-i", "a.flac", "-f", "aiff", "-"],
               ["sox", "a.flac", "-t", "aiff", "-"]):
    if shutil.which(writer[0]) is None:
        print(f"skipped without {writer[0]}: its streaming header")
        continue
    piped = subprocess.run(["sh", "-c", '"$@" | "$0" -', ANALYSER, *writer], capture_output=True, text=True, timeout=60)
    check(piped.returncode == 0 and piped.stderr == "" and piped.stdout.strip().splitlines()[-1].startswith(A_MAJOR),
          f"{' '.join(writer)} | analyser -: {piped.returncode} {piped.stderr!r}")

# The progress line fits a narrow terminal: each update overwrites the last, none wraps.
import fcntl, pty, termios
for columns in (24, 44):
    leader, follower = pty.openpty()
    fcntl.ioctl(follower, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    analyser = subprocess.Popen([ANALYSER, "--jobs", "1", "a.wav", "a.flac", "a.aiff", "no-extension"], stdout=subprocess.DEVNULL, stderr=follower)
    os.close(follower)
    drawn = b""
    while True:
        try:
            chunk = os.read(leader, 4096)
        except OSError:
            break
        if not chunk:
            break
        drawn += chunk
    analyser.wait()
    os.close(leader)
    updates = [u for u in drawn.replace(b"\x1b[K", b"").split(b"\r") if u]
    check(analyser.returncode == 0 and updates and all(len(u) < columns and b"\n" not in u for u in updates),
          f"progress at {columns} columns: {updates}")

# Nowhere to write: a failure, not a success.
with open("/dev/full", "w") as full:
    result = run("a.wav", stdout=full)
check(result.returncode == 1, f"writing to /dev/full: exit status {result.returncode}")

check(ardix_blocks() == blocks_before, f"the analyser left link blocks: {ardix_blocks() - blocks_before}")
shutil.rmtree(work)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
