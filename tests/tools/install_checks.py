#!/usr/bin/env python3
"""`cmake --install` as a user runs it, into a temporary prefix (root) or HOME (anyone else): the
plug-in bundles, the analyser and the link debugger, and the Standalone as `ardix-key` with a
desktop entry that starts it."""

import os
import shutil
import subprocess
import sys
import tempfile

BUILD = sys.argv[1]
STANDALONE_BUILT = os.path.exists(sys.argv[2])
work = tempfile.mkdtemp(prefix="ardix-install-")
home, prefix = os.path.join(work, "home"), os.path.join(work, "prefix")
os.makedirs(home)
result = subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], capture_output=True, text=True, timeout=120,
                        env=dict(os.environ, HOME=home))
failures = [] if result.returncode == 0 else [f"cmake --install: {result.returncode} {result.stderr}"]

root = os.geteuid() == 0
bin_dir = os.path.join(prefix, "bin") if root else os.path.join(home, ".local", "bin")
applications = os.path.join(prefix, "share", "applications") if root else os.path.join(home, ".local", "share", "applications")
programs = ["ardix-key-analyse", "ardix-link"] + (["ardix-key"] if STANDALONE_BUILT else [])
for program in programs:
    path = os.path.join(bin_dir, program)
    if not os.access(path, os.X_OK):
        failures.append(f"{program} not installed in {bin_dir}: {sorted(os.listdir(bin_dir)) if os.path.isdir(bin_dir) else None}")
if os.path.isdir(bin_dir) and any(" " in name for name in os.listdir(bin_dir)):
    failures.append(f"a program name with a space: {os.listdir(bin_dir)}")
version = subprocess.run([os.path.join(bin_dir, "ardix-key-analyse"), "--version"], capture_output=True, text=True)
if version.returncode != 0 or not version.stdout.startswith("ardix-key-analyse "):
    failures.append(f"the installed analyser does not run: {version.stdout!r} {version.stderr!r}")
if STANDALONE_BUILT:
    entry_path = os.path.join(applications, "ardix-key.desktop")
    entry = open(entry_path).read() if os.path.exists(entry_path) else ""
    exec_line = [line for line in entry.splitlines() if line.startswith("Exec=")]
    if "[Desktop Entry]" not in entry or "Name=Ardix Key" not in entry \
            or exec_line != [f'Exec="{os.path.join(bin_dir, "ardix-key")}"']:
        failures.append(f"desktop entry: {entry!r}")
else:
    print("skipped without a built Standalone: ardix-key and its desktop entry")

shutil.rmtree(work)
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
