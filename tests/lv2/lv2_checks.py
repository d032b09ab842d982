#!/usr/bin/env python3
"""Checks of the built LV2 bundle with real LV2 tools (standard library only).

  lv2_checks.py info --bundle DIR --uri URI
      lv2ls lists the plug-in's URI and lv2info describes its audio ports.

  lv2_checks.py passthrough --bundle DIR --uri URI
      jalv runs the plug-in on a private JACK server (dummy driver); jack-play feeds it a
      stereo noise file, jack-record records its outputs, and the recording must hold the
      input's samples unchanged.

Both fail, never skip, when a tool is missing: CI installs them.
"""

import argparse
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
from array import array

# Debian packages that provide each tool.
TOOLS = {
    "lv2ls": "lilv-utils",
    "lv2info": "lilv-utils",
    "jackd": "jackd2",
    "jack_wait": "jackd2",
    "jack_lsp": "jackd2",
    "jalv": "jalv",
    "jack-play": "jack-tools",
    "jack-record": "jack-tools",
    "sox": "sox",
}

SAMPLE_RATE = 44100
BLOCK = 512
SIGNAL_SECONDS = 3
TOLERANCE = 1.0e-5


class CheckFailed(Exception):
    pass


def require_tools(names):
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        packages = sorted({TOOLS[n] for n in missing})
        raise CheckFailed("missing tools: %s (Debian packages: %s)" % (", ".join(missing), " ".join(packages)))


def lv2_env(bundle):
    env = dict(os.environ)
    env["LV2_PATH"] = os.path.dirname(os.path.abspath(bundle))
    env.pop("DISPLAY", None)   # as on CI: no X server
    return env


def run(cmd, env, timeout, what):
    try:
        result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        raise CheckFailed("%s did not finish within %d s: %s" % (what, timeout, " ".join(cmd)))
    if result.returncode != 0:
        raise CheckFailed("%s failed (exit %d): %s\n%s%s" % (what, result.returncode, " ".join(cmd),
                                                             result.stdout, result.stderr))
    return result.stdout


# --------------------------------------------------------------------------------------------
# lv2ls / lv2info

def parse_ports(info_text):
    """The ports lv2info prints: {index: {"types": set, "symbol": str}}."""
    ports = {}
    current = None
    last_key = None
    for line in info_text.splitlines():
        stripped = line.strip()
        if stripped.startswith("Port ") and stripped.endswith(":") and stripped[5:-1].isdigit():
            current = ports.setdefault(int(stripped[5:-1]), {"types": set(), "symbol": None, "properties": set()})
            last_key = None
            continue
        if current is None or not stripped:
            continue
        if ":" in stripped and not stripped.startswith("http"):
            key, value = stripped.split(":", 1)
            last_key, value = key.strip(), value.strip()
        else:
            value = stripped   # continuation of the previous key's list
        if last_key == "Type":
            current["types"].add(value)
        elif last_key == "Symbol":
            current["symbol"] = value
        elif last_key == "Properties":
            current["properties"].add(value)
    return ports


def check_info(bundle, uri):
    require_tools(["lv2ls", "lv2info"])
    env = lv2_env(bundle)

    listed = run(["lv2ls"], env, 30, "lv2ls").split()
    if listed.count(uri) != 1:
        raise CheckFailed("lv2ls should list %s once, listed: %s" % (uri, listed))

    info = run(["lv2info", uri], env, 30, "lv2info")
    names = [" ".join(l.split()[1:]) for l in info.splitlines() if l.strip().startswith("Name:")]
    if not names or names[0] != "Ardix Key":
        raise CheckFailed("lv2info does not name the plug-in Ardix Key:\n" + info)

    bundle_lines = [l for l in info.splitlines() if l.strip().startswith("Bundle:")]
    if not bundle_lines or os.path.basename(os.path.normpath(bundle)).replace(" ", "%20") not in bundle_lines[0]:
        raise CheckFailed("lv2info found the plug-in in another bundle: %s" % bundle_lines)

    lv2 = "http://lv2plug.in/ns/lv2core#"
    audio = {}
    optional = []
    for index, port in parse_ports(info).items():
        if lv2 + "AudioPort" in port["types"]:
            direction = "in" if lv2 + "InputPort" in port["types"] else "out"
            audio[port["symbol"]] = direction
            if lv2 + "connectionOptional" in port["properties"]:
                optional.append(port["symbol"])

    # The wrapper reads every audio input without a null check: a host must connect them all.
    if optional:
        raise CheckFailed("audio ports a host may leave unconnected: %s" % optional)

    # Main input and sidechain (two channels each), then the stereo output.
    expected = {"audio_in_1": "in", "audio_in_2": "in", "audio_in_3": "in", "audio_in_4": "in",
                "audio_out_1": "out", "audio_out_2": "out"}
    if audio != expected:
        raise CheckFailed("audio ports differ.\n expected %s\n found    %s\n%s" % (expected, audio, info))

    print("lv2ls lists %s; lv2info shows audio ports %s" % (uri, sorted(audio)))


# --------------------------------------------------------------------------------------------
# WAV files (float or integer PCM)

def read_wav(path):
    """(sample rate, [channel arrays of floats])."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise CheckFailed("%s is not a WAV file" % path)

    fmt = None
    frames = None
    pos = 12
    while pos + 8 <= len(data):
        chunk, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if chunk == b"fmt ":
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE and len(body) >= 26:   # WAVE_FORMAT_EXTENSIBLE: the sub-format decides
                tag = struct.unpack("<H", body[24:26])[0]
            fmt = (tag, channels, rate, bits)
        elif chunk == b"data":
            frames = body
        pos += 8 + size + (size & 1)

    if fmt is None or frames is None:
        raise CheckFailed("%s has no fmt or data chunk" % path)

    tag, channels, rate, bits = fmt
    if tag == 3 and bits == 32:
        samples, scale = array("f"), 1.0
    elif tag == 1 and bits == 16:
        samples, scale = array("h"), 1.0 / 32768.0
    elif tag == 1 and bits == 32:
        samples, scale = array("i"), 1.0 / 2147483648.0
    else:
        raise CheckFailed("%s: unsupported WAV encoding (format %d, %d bits)" % (path, tag, bits))

    usable = len(frames) - len(frames) % (samples.itemsize * channels)
    samples.frombytes(frames[:usable])
    if sys.byteorder != "little":
        samples.byteswap()
    values = [s * scale for s in samples] if scale != 1.0 else samples
    return rate, [values[c::channels] for c in range(channels)]


def compare_recording(source, recorded):
    """Every recorded frame with sound must be a frame of the source, in order within runs.

    The start offset is unknown, and the players may drop or repeat whole blocks when the
    machine is loaded; so the recording is followed run by run: a run starts where the
    recorded frame is found in the source (looked up by its first channel's exact value,
    unique for noise) and goes on while the next frames match. Returns (longest run,
    matched frames)."""
    left, right = source
    rec_left, rec_right = recorded

    where = {}
    for k, value in enumerate(left):
        where.setdefault(value, []).append(k)

    def same(i, k):
        return abs(rec_left[i] - left[k]) <= TOLERANCE and abs(rec_right[i] - right[k]) <= TOLERANCE

    # jack-play connects its ports one after the other and leaves them in the same way: the
    # first or last block may carry one channel only. Such frames at the ends are left out;
    # anywhere else a silent channel is a fault.
    full = [i for i in range(len(rec_left)) if rec_left[i] != 0.0 and rec_right[i] != 0.0]
    if not full:
        raise CheckFailed("the recording holds no frame with sound on both channels")
    first, last = full[0], full[-1]
    for name, begin, end in (("start", 0, first), ("end", last + 1, len(rec_left))):
        partial = sum(1 for i in range(begin, end) if rec_left[i] != 0.0 or rec_right[i] != 0.0)
        if partial > 4 * BLOCK:
            raise CheckFailed("%d frames with sound on one channel only at the %s of the recording" % (partial, name))

    longest = run = matched = 0
    next_k = None
    for i in range(first, last + 1):
        if rec_left[i] == 0.0 and rec_right[i] == 0.0:
            next_k = None
            run = 0
            continue
        if next_k is not None and next_k < len(left) and same(i, next_k):
            k = next_k
            run += 1
        else:
            candidates = [k for k in where.get(rec_left[i], []) if same(i, k)]
            if not candidates:
                raise CheckFailed("recorded frame %d (%.9g, %.9g) is not a frame of the input: the plug-in changed "
                                  "the audio" % (i, rec_left[i], rec_right[i]))
            k = candidates[0]
            run = 1
        matched += 1
        longest = max(longest, run)
        next_k = k + 1
    return longest, matched


# --------------------------------------------------------------------------------------------
# jalv on a private JACK server

class Processes:
    """The processes this check starts; all are stopped, newest first, whatever happens."""

    def __init__(self, folder):
        self.folder = folder
        self.started = []

    def start(self, name, cmd, env, stdin=None):
        log = open(os.path.join(self.folder, name + ".log"), "w")
        process = subprocess.Popen(cmd, env=env, stdin=stdin, stdout=log, stderr=subprocess.STDOUT)
        self.started.append((name, process, log))
        return process

    def log(self, name):
        path = os.path.join(self.folder, name + ".log")
        if not os.path.exists(path):
            return ""
        with open(path, errors="replace") as f:
            lines = f.read().splitlines()
        return "\n".join("    " + l for l in lines[-25:])

    def stop_all(self):
        for name, process, log in reversed(self.started):
            if process.poll() is None:
                if process.stdin is not None:
                    try:
                        process.stdin.close()
                    except OSError:
                        pass
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(timeout=5)
            log.close()


def wait_until(condition, timeout, what, processes=(), poll=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return
        for name, process in processes:
            if process.poll() is not None:
                raise CheckFailed("%s exited (code %s) while waiting for %s" % (name, process.returncode, what))
        time.sleep(poll)
    raise CheckFailed("timed out after %d s waiting for %s" % (timeout, what))


def jack_ports(env, connections=False):
    """The ports JACK lists, or "" when it lists none yet. On a busy machine a listing can hang
    while the server starts a client: it is killed after 10 s and counts as none, so that the
    wait around it tries again until its own deadline."""
    cmd = ["jack_lsp", "-c"] if connections else ["jack_lsp"]
    try:
        result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, timeout=10)
    except subprocess.TimeoutExpired:
        return ""
    return result.stdout if result.returncode == 0 else ""


def connected(env, source_port, client_prefix):
    """Whether source_port has a connection to a port of a client whose name starts with client_prefix."""
    lines = jack_ports(env, connections=True).splitlines()
    for n, line in enumerate(lines):
        if line == source_port:
            for follower in lines[n + 1:]:
                if not follower.startswith(" "):
                    break
                if follower.strip().startswith(client_prefix):
                    return True
    return False


def check_passthrough(bundle, uri):
    require_tools(["jackd", "jack_wait", "jack_lsp", "jalv", "jack-play", "jack-record", "sox"])

    folder = tempfile.mkdtemp(prefix="ardix-lv2-")
    processes = Processes(folder)
    server = "ardix_lv2_%d_%06d" % (os.getpid(), random.randrange(1000000))
    client = "ardix_probe"
    succeeded = False

    env = lv2_env(bundle)
    env["JACK_DEFAULT_SERVER"] = server
    env["JACK_NO_START_SERVER"] = "1"        # clients must not start a server of their own
    env["JACK_NO_AUDIO_RESERVATION"] = "1"
    env["HOME"] = os.path.join(folder, "home")   # no voice profile or settings of the user
    os.makedirs(env["HOME"])

    try:
        source_path = os.path.join(folder, "in.wav")
        recorded_path = os.path.join(folder, "out.wav")

        # Independent white noise on each channel: every sample value is unique, so the
        # recording can be located in the source and a swapped channel shows.
        run(["sox", "-n", "-r", str(SAMPLE_RATE), "-c", "2", "-e", "floating-point", "-b", "32", source_path,
             "synth", str(SIGNAL_SECONDS), "whitenoise", "whitenoise", "gain", "-6"], env, 30, "sox")

        # -S: the server waits for every client each cycle, so a slow machine delays the
        # audio instead of dropping it; -r: no real-time scheduling, which CI containers lack.
        jackd = processes.start("jackd", ["jackd", "-r", "-S", "-t", "5000", "-n", server,
                                          "-d", "dummy", "-r", str(SAMPLE_RATE), "-p", str(BLOCK)], env)
        try:
            run(["jack_wait", "-w", "-t", "60"], env, 70, "jack_wait for the JACK server")
        except CheckFailed as e:
            raise CheckFailed("%s\n  jackd log:\n%s" % (e, processes.log("jackd")))

        # jalv runs until its standard input closes.
        jalv = processes.start("jalv", ["jalv", "-x", "-n", client, uri], env, stdin=subprocess.PIPE)
        ports = ["%s:audio_in_%d" % (client, n) for n in (1, 2, 3, 4)] + \
                ["%s:audio_out_%d" % (client, n) for n in (1, 2)]
        try:
            wait_until(lambda: all(p in jack_ports(env).split() for p in ports), 60,
                       "jalv's ports " + ", ".join(ports), [("jalv", jalv), ("jackd", jackd)])
        except CheckFailed as e:
            raise CheckFailed("%s\n  jalv log:\n%s\n  JACK ports:\n%s" % (e, processes.log("jalv"), jack_ports(env)))

        record_seconds = SIGNAL_SECONDS + 2
        recorder = processes.start("jack-record", ["jack-record", "-p", client + ":audio_out_%d",
                                                   "-t", str(record_seconds), recorded_path], env)
        wait_until(lambda: connected(env, client + ":audio_out_1", "jack-record")
                   and connected(env, client + ":audio_out_2", "jack-record"),
                   60, "jack-record's connections", [("jack-record", recorder), ("jalv", jalv)])

        # Converter 3 (zero-order hold) at ratio 1 copies samples as they are; jack-play's
        # default band-limited converter would filter the noise.
        play_env = dict(env)
        play_env["JACK_PLAY_CONNECT_TO"] = client + ":audio_in_%d"
        run(["jack-play", "-c", "3", source_path], play_env, SIGNAL_SECONDS + 60, "jack-play")

        try:
            recorder.wait(timeout=record_seconds + 60)
        except subprocess.TimeoutExpired:
            raise CheckFailed("jack-record did not stop after %d s" % record_seconds)
        if jalv.poll() is not None:
            raise CheckFailed("jalv exited during playback (code %s):\n%s" % (jalv.returncode, processes.log("jalv")))

        source_rate, source = read_wav(source_path)
        recorded_rate, recorded = read_wav(recorded_path)
        if recorded_rate != SAMPLE_RATE or len(recorded) != 2:
            raise CheckFailed("recording is %d Hz with %d channels, expected %d Hz stereo"
                              % (recorded_rate, len(recorded), SAMPLE_RATE))

        longest, matched = compare_recording(source, recorded)
        total = len(source[0])
        print("recorded %d frames: %d of the %d input frames came back unchanged, longest unbroken run %d"
              % (len(recorded[0]), matched, total, longest))

        # The players lose a little at start and end; most of the signal must come through.
        if matched < total * 0.6:
            raise CheckFailed("only %d of %d input frames came back (silence instead of audio?)" % (matched, total))
        if longest < SAMPLE_RATE:
            raise CheckFailed("no unbroken run of a second: longest %d frames" % longest)

        succeeded = True
    finally:
        processes.stop_all()
        if succeeded:
            shutil.rmtree(folder, ignore_errors=True)
        else:
            print("logs and files kept in " + folder, file=sys.stderr)
            for name in ("jackd", "jalv", "jack-record"):
                print("  %s log:\n%s" % (name, processes.log(name)), file=sys.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("check", choices=["info", "passthrough"])
    parser.add_argument("--bundle", required=True, help="the built .lv2 bundle folder")
    parser.add_argument("--uri", required=True, help="the plug-in's LV2 URI")
    args = parser.parse_args()

    if not os.path.isfile(os.path.join(args.bundle, "manifest.ttl")):
        print("FAIL: no LV2 bundle at " + args.bundle, file=sys.stderr)
        return 1

    # CTest stops a test that runs too long with SIGTERM: stop the servers and players too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("FAIL: terminated"))

    try:
        if args.check == "info":
            check_info(args.bundle, args.uri)
        else:
            check_passthrough(args.bundle, args.uri)
    except CheckFailed as e:
        print("FAIL: %s" % e, file=sys.stderr)
        return 1
    print("OK")
    return 0


if __name__ == "__main__":
    sys.exit(main())
