"""The Standalone as a user runs it, in a real window on a virtual X display: after the title
card, a click on the language button writes "lang": "fr" into the suite settings of the user,
and a click on the zoom button grows the window from 100 % to 120 % (the editor from 608 x 384
to 730 x 461). Clicks go through the X server (xdotool), as a mouse's do. Ended by SIGTERM, it
saves its audio settings.

Nothing waits for a fixed time: every step waits for what it causes, with a deadline only a
hang reaches, since the machine running the suite may be busy."""
import json
import os
import subprocess
import sys
import tempfile
import time

app = os.path.abspath(sys.argv[1])

# Panel coordinates (design units) of the buttons' centres; the editor shows them at 0.8 x zoom.
ZOOM_BUTTON = (645, 32)
LANG_BUTTON = (710, 32)


def xdotool(*args):
    run = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=20)
    return run.stdout


def find_window(timeout=30):
    end = time.time() + timeout
    while time.time() < end:
        ids = xdotool("search", "--onlyvisible", "--name", "^Ardix Key$").split()
        if ids:
            return ids[0]
        time.sleep(0.2)
    raise AssertionError("no window named Ardix Key")


def geometry(window):
    fields = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(fields["WIDTH"]), int(fields["HEIGHT"])


def wait_for_geometry(window, expected, timeout=60):
    end = time.time() + timeout
    while time.time() < end and geometry(window) != expected:
        time.sleep(0.1)
    return geometry(window)


def click_panel(window, editor_size, zoom, point):
    """Clicks a panel point; the editor sits at the bottom of the window, inside its border."""
    w, h = geometry(window)
    border = (w - editor_size[0]) // 2
    left, top = border, h - border - editor_size[1]
    scale = 0.8 * zoom
    x, y = round(left + point[0] * scale), round(top + point[1] * scale)
    xdotool("mousemove", "--window", window, x, y)
    time.sleep(0.2)
    xdotool("click", "--window", window, 1)


def wait_for_lang(home, wanted, timeout):
    end = time.time() + timeout
    while time.time() < end and settings(home).get("lang") != wanted:
        time.sleep(0.1)
    return settings(home).get("lang")


def settings(home):
    path = os.path.join(home, ".config", "Ardix", "settings.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home)
    for variable in ("ARDIX_LANG", "ARDIX_THEME", "ARDIX_KEY_LOGO_WORD"):
        env.pop(variable, None)

    process = subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=home)
    try:
        window = find_window(60)
        width, height = geometry(window)
        border = (width - 608) // 2
        assert border >= 0 and width - 2 * border == 608, f"window {width} x {height} for an editor 608 wide"
        assert settings(home).get("lang") is None, settings(home)

        # The title card plays for 2.3 s and takes the clicks meanwhile (a click skips to its
        # fade-out). The language button is clicked until its choice reaches the settings: the
        # first click that does shows the card has gone. Each click is given ample time.
        for attempt in range(12):
            click_panel(window, (608, 384), 1.0, LANG_BUTTON)
            if wait_for_lang(home, "fr", 5) == "fr":
                break
        assert settings(home).get("lang") == "fr", f"settings after the language button: {settings(home)}"

        click_panel(window, (608, 384), 1.0, ZOOM_BUTTON)
        expected = (730 + 2 * border, height + 461 - 384)
        assert wait_for_geometry(window, expected) == expected, f"after the zoom button: {geometry(window)}, expected {expected}"

        # Once more: 120 % -> 145 %.
        click_panel(window, (730, 461), 1.2, ZOOM_BUTTON)
        expected = (882 + 2 * border, height + 557 - 384)
        assert wait_for_geometry(window, expected) == expected, f"after the second click: {geometry(window)}, expected {expected}"

        assert process.poll() is None, "the Standalone ended"

        # Ended by SIGTERM (a logout, `kill`), it quits as its close button does, saving its
        # audio settings on the way out.
        audio_settings = os.path.join(home, ".config", "Ardix Key.settings")
        assert not os.path.exists(audio_settings), "audio settings saved before any change or quit"
        process.terminate()
        process.wait(timeout=60)
        saved = open(audio_settings, encoding="utf-8").read() if os.path.exists(audio_settings) else ""
        assert "shouldMuteInput" in saved, f"audio settings after SIGTERM: {saved!r}"
    finally:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()

print("standalone checks passed")
