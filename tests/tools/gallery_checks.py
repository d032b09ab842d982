"""ardix-gallery run as a user runs it, without a display: every picture of the UI kit in the
five themes plus one sheet each, as real PNG files; a bad command line is refused."""
import os
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]
themes = ["0-base", "1-phosphor", "2-alu", "3-ember", "4-prestige"]
pictures = ["metal", "tile", "backdrop", "buttons-en", "buttons-fr", "icons", "tooltip-en", "tooltip-fr",
            "popup-en", "popup-fr", "mark", "fonts-en", "fonts-fr"]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path + " is not a PNG"
    return struct.unpack(">II", head[16:24])


env = dict(os.environ)
env.pop("DISPLAY", None)


def run_tool(arguments, timeout):
    run = subprocess.run([tool] + arguments, env=env, capture_output=True, text=True, timeout=timeout)
    # A failed jassert (live in the sanitizer builds) fails the test: CTest looks for its line.
    if "JUCE Assertion failure" in run.stderr:
        print(run.stderr, file=sys.stderr)
    return run

with tempfile.TemporaryDirectory() as out:
    run = run_tool([out], 120)
    assert run.returncode == 0, run.stderr
    files = set(os.listdir(out))
    expected = {f"{p}-{t}.png" for p in pictures for t in themes} | {f"sheet-{p}.png" for p in pictures}
    assert expected <= files, "missing: " + ", ".join(sorted(expected - files))

    for picture in pictures:
        sizes = {png_size(os.path.join(out, f"{picture}-{t}.png")) for t in themes}
        assert len(sizes) == 1, f"{picture}: one size in every theme, got {sizes}"
        w, h = sizes.pop()
        assert w > 40 and h > 40, f"{picture}: {w} x {h}"
        sheet_w, sheet_h = png_size(os.path.join(out, f"sheet-{picture}.png"))
        assert (sheet_w, sheet_h) == (w, 5 * h + 4 * 8), f"sheet-{picture}: {sheet_w} x {sheet_h}"

    # Twice the scale, twice the pixels.
    icons = png_size(os.path.join(out, "icons-0-base.png"))
    run = run_tool([out, "--scale", "2", "--only", "icons"], 60)
    assert run.returncode == 0, run.stderr
    assert png_size(os.path.join(out, "icons-0-base.png")) == (2 * icons[0], 2 * icons[1])

for bad in ([], ["--scale"], ["a", "b"], ["--nope", "x"]):
    run = run_tool(bad, 30)
    assert run.returncode == 2, f"{bad}: exit {run.returncode}"
    assert "usage" in run.stderr

print("gallery checks passed")
