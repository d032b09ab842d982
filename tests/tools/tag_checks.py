#!/usr/bin/env python3
"""The analyser's --write-tags as a DJ uses it: the key written into files of every format, read
back by the analyser and by TagLib (ardix-tag-dump), the audio and the other tags unchanged; and
the failures (a read-only file, a disk that takes no more, a killed run) leaving the originals
byte-identical. Fixtures are made here with sox and ffmpeg."""

import glob
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ANALYSER = os.path.abspath(sys.argv[1])
TAG_DUMP = os.path.abspath(sys.argv[2])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args, **options):
    result = subprocess.run([ANALYSER, *args], capture_output=True, text=True, timeout=120, **options)
    if "JUCE Assertion failure" in result.stderr:
        print(result.stderr, file=sys.stderr)
    return result


def tags(path):
    dump = subprocess.run([TAG_DUMP, path], capture_output=True, text=True, timeout=30)
    check(dump.returncode == 0, f"{path}: TagLib cannot read it: {dump.stderr}")
    return set(dump.stdout.splitlines())


def ffmpeg(*args):
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-y", *args], check=True, capture_output=True)


def decoded(path):
    """The audio as FFmpeg decodes it, sample for sample."""
    return subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a", "-f", "f32le", "-"],
                          check=True, capture_output=True).stdout


def mp3_frames(data):
    """An MP3's audio frames: the bytes after its ID3v2 tag, before an ID3v1 tag."""
    if data[:3] == b"ID3":
        size = (data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]
        data = data[10 + size + (10 if data[5] & 0x10 else 0):]
    return data[:-128] if data[-128:-125] == b"TAG" else data


def flac_frames(data):
    """A FLAC's audio frames: the bytes after its last metadata block."""
    at = 4
    while True:
        header = data[at]
        at += 4 + int.from_bytes(data[at + 1:at + 4], "big")
        if header & 0x80:
            return data[at:]


def read(path):
    return open(path, "rb").read()


work = tempfile.mkdtemp(prefix="ardix-tags-")
os.chdir(work)

# An A major chord, 6 s, and a small cover picture.
subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "chord.wav", "synth", "6", "sine", "110", "sine", "220",
                "sine", "277.18", "sine", "329.63", "remix", "1-4", "1-4", "gain", "-6"], check=True, capture_output=True)
ffmpeg("-f", "lavfi", "-i", "color=c=red:s=16x16", "-frames:v", "1", "cover.png")

common = ["-metadata", "title=Night Drive", "-metadata", "artist=Ardix Test", "-metadata", "REPLAYGAIN_TRACK_GAIN=-3.20 dB"]
with_cover = ["-i", "cover.png", "-map", "0:a", "-map", "1:v", "-c:v", "copy", "-disposition:v", "attached_pic"]
os.makedirs("set")
ffmpeg("-i", "chord.wav", *with_cover, "-c:a", "libmp3lame", "-id3v2_version", "3", *common, "set/track.mp3")
ffmpeg("-i", "chord.wav", *with_cover, *common, "set/track.flac")
ffmpeg("-i", "chord.wav", *with_cover, "-c:a", "aac", *common, "set/track.m4a")
ffmpeg("-i", "chord.wav", "-c:a", "libvorbis", *common, "set/track.ogg")
ffmpeg("-i", "chord.wav", "-c:a", "libopus", *common, "set/track.opus")
ffmpeg("-i", "chord.wav", *common, "set/track.wav")                          # LIST INFO, no ID3 chunk yet
ffmpeg("-i", "chord.wav", "-write_id3v2", "1", *common, "set/track.aiff")    # an ID3 chunk

KEY_FIELD = {".m4a": "----:com.apple.iTunes:initialkey", ".wav": "ID3:INITIALKEY"}
files = sorted(glob.glob("set/*"))
before = {f: (read(f), decoded(f), tags(f)) for f in files}
for f, (_, _, found) in before.items():
    check(any(line in ("TITLE=Night Drive", "INFO:TITLE=Night Drive") for line in found)
          and not any("initialkey" in line.lower() for line in found), f"{f}: fixture tags {found}")
check(all(before[f][2] >= {"pictures=1"} for f in ("set/track.mp3", "set/track.flac", "set/track.m4a")), "fixture pictures")

# Written, in every format: the key and nothing else changes.
result = run("--write-tags", "set")
check(result.returncode == 0 and result.stderr == "", f"--write-tags set: {result.returncode} {result.stderr!r}")
check(len(re.findall(r"A major", result.stdout)) == len(files), f"table: {result.stdout}")
for f in files:
    data, audio, found = before[f]
    after = read(f)
    field = KEY_FIELD.get(os.path.splitext(f)[1], "INITIALKEY")
    check(tags(f) == found | {f"{field}=A"}, f"{f}: tags after {sorted(tags(f) ^ found)}")
    check(decoded(f) == audio, f"{f}: the decoded audio changed")
    if f.endswith(".mp3"):
        check(mp3_frames(after) == mp3_frames(data) and after[3] == 3, f"{f}: the MP3 frames or the ID3v2.3 version changed")
    if f.endswith(".flac"):
        check(flac_frames(after) == flac_frames(data), f"{f}: the FLAC frames changed")
check(not glob.glob("set/.*"), f"temporary files left: {glob.glob('set/.*')}")

# Read back by the analyser: the same key from the tagged files, and the tag found in each.
result = run("--json", "set")
keys = [json.loads(line)["key"] for line in result.stdout.splitlines()]
check(keys == ["A major"] * len(files), f"analysing tagged files: {keys} {result.stderr}")
tagged = {f: read(f) for f in files}
result = run("--write-tags", "--notation=Camelot", "set")   # a key tag is there: kept
kept = sorted(result.stderr.strip().splitlines())
check(result.returncode == 0 and len(kept) == len(files)
      and all(re.search(r"kept '.*': (TKEY|INITIALKEY|----:com\.apple\.iTunes:initialkey) = A \(found 11B; --overwrite", k) for k in kept),
      f"an existing key tag: {result.returncode} {kept}")
check(all(read(f) == tagged[f] for f in files), "a kept key tag changed a file")
result = run("--write-tags", "--overwrite", "--dry-run", "--notation", "openkey", "set/track.flac", "set/track.mp3")
check(result.returncode == 0 and result.stderr.strip().splitlines()
      == ["ardix-key-analyse: would write 'set/track.flac': INITIALKEY = 4d", "ardix-key-analyse: would write 'set/track.mp3': TKEY = 4d"]
      and all(read(f) == tagged[f] for f in files), f"--dry-run: {result.stderr!r}")
result = run("--write-tags", "--overwrite", "--notation", "camelot", "set/track.flac", "set/track.m4a")
check(result.returncode == 0 and "INITIALKEY=11B" in tags("set/track.flac") and "INITIALKEY=A" not in tags("set/track.flac")
      and "----:com.apple.iTunes:initialkey=11B" in tags("set/track.m4a"), f"--overwrite: {result.stderr}")

# Standard notation is ID3's: flats and sharps in ASCII, "m" for minor. A file with no key: no tag.
subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "eflat-minor.flac", "synth", "6", "sine", "77.78", "sine", "155.56",
                "sine", "185.00", "sine", "233.08", "remix", "1-4", "1-4", "gain", "-6"], check=True, capture_output=True)
subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "silence.flac", "trim", "0", "5"], check=True, capture_output=True)
silence = read("silence.flac")
result = run("--write-tags", "eflat-minor.flac", "silence.flac")
check(result.returncode == 0 and "INITIALKEY=Ebm" in tags("eflat-minor.flac"), f"E-flat minor: {result.stdout} {tags('eflat-minor.flac')}")
check(read("silence.flac") == silence, "a file with no key was tagged")

# Failures leave the originals byte-identical; each is a line, the others are still tagged.
os.makedirs("fail")
shutil.copy("chord.wav", "fail/locked.wav")
shutil.copy("chord.wav", "fail/open.wav")
os.chmod("fail/locked.wav", 0o444)
locked = read("fail/locked.wav")
result = run("--write-tags", "fail")
check(result.returncode == 1 and result.stderr.strip().splitlines() == ["ardix-key-analyse: cannot tag 'fail/locked.wav': the file is read-only"]
      and read("fail/locked.wav") == locked and "ID3:INITIALKEY=A" in tags("fail/open.wav"),
      f"a read-only file: {result.returncode} {result.stderr!r}")


def disk_takes_little():
    # A disk that takes no more than half the file: every write past it fails (EFBIG).
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    limit = os.path.getsize("fail/full.wav") // 2
    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))


shutil.copy("chord.wav", "fail/full.wav")
original = read("fail/full.wav")
result = run("--write-tags", "fail/full.wav", preexec_fn=disk_takes_little)
check(result.returncode == 1 and re.fullmatch(r"ardix-key-analyse: cannot tag 'fail/full\.wav': cannot write the tagged file: .+\n", result.stderr)
      and read("fail/full.wav") == original and not glob.glob("fail/.*"), f"a full disk: {result.returncode} {result.stderr!r}")

# Killed at any moment: every file is either as it was or completely tagged.
os.makedirs("kill")
untagged = before["set/track.flac"][0]
for delay in (0.3, 0.8, 1.5):
    for i in range(8):
        open(f"kill/{i}.flac", "wb").write(untagged)
    analyser = subprocess.Popen([ANALYSER, "--write-tags", "--jobs", "2", "kill"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(delay)
    analyser.kill()
    analyser.wait()
    for i in range(8):
        data = read(f"kill/{i}.flac")
        check(data == untagged or (flac_frames(data) == flac_frames(untagged) and "INITIALKEY=A" in tags(f"kill/{i}.flac")),
              f"killed after {delay} s: kill/{i}.flac is neither the original nor tagged")

# Command lines that cannot tag.
for args in (["--write-tags"], ["--write-tags", "-"], ["--overwrite", "chord.wav"], ["--dry-run", "chord.wav"], ["--write-tags=yes", "chord.wav"]):
    result = run(*args)
    check(result.returncode == 2 and len(result.stderr.splitlines()) == 1, f"{args}: {result.returncode} {result.stderr!r}")

shutil.rmtree(work)
for failure in failures:
    print("FAIL:", failure)
print(f"{'tag checks failed' if failures else 'tag checks passed'}")
sys.exit(1 if failures else 0)
