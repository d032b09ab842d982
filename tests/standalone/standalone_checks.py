"""The Standalone as a user runs it, in a real window on a virtual X display: after the title
card, a click on the language button writes "lang": "fr" into the suite settings of the user,
and a click on the zoom button grows the window from 100 % to 120 % (the editor from 608 x 384
to 730 x 461). Clicks go through the X server (xdotool), as a mouse's do.

It opens with its audio input muted, under JUCE's 30-pixel bar that says so. Once "Mute audio
input" is unticked in its audio settings, the bar goes and the panel fills the window again, at
every zoom: no black strip, no bar left (pixels read from the virtual screen). The change is in
the settings file at once, so that a SIGKILL keeps it; ended by SIGTERM, it saves them too.

Nothing waits for a fixed time: every step waits for what it causes, with a deadline only a
hang reaches, since the machine running the suite may be busy."""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

app = os.path.abspath(sys.argv[1])

# Panel coordinates (design units) of the buttons' centres; the editor shows them at 0.8 x zoom.
ZOOM_BUTTON = (645, 32)
LANG_BUTTON = (710, 32)
# The editor's size at each step of the zoom button: 100, 120, 145, 85 %.
ZOOM_STEPS = [(608, 384), (730, 461), (882, 557), (517, 326)]
# JUCE's "Audio input is muted" bar above the editor, its colour, and where the window's
# Options button and the settings dialog's "Mute audio input" toggle are.
MUTED_BAR_HEIGHT = 30
MUTED_BAR_COLOUR = (250, 250, 210)
OPTIONS_BUTTON = (30, 12)
MUTE_TOGGLE = (187, 24)


def xdotool(*args):
    run = subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True, timeout=20)
    return run.stdout


def wait_until(condition, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    return condition()


def find_window(name, timeout=30):
    found = wait_until(lambda: xdotool("search", "--onlyvisible", "--name", name).split(), timeout)
    assert found, f"no window named {name}"
    return found[0]


def placement(window):
    fields = dict(line.split("=", 1) for line in xdotool("getwindowgeometry", "--shell", window).split())
    return int(fields["X"]), int(fields["Y"]), int(fields["WIDTH"]), int(fields["HEIGHT"])


def geometry(window):
    return placement(window)[2:]


def wait_for_geometry(window, expected, timeout=60):
    wait_until(lambda: geometry(window) == expected, timeout)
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


def click_at(window, point):
    xdotool("mousemove", "--window", window, *point)
    time.sleep(0.2)
    xdotool("click", 1)


def wait_for_lang(home, wanted, timeout):
    wait_until(lambda: settings(home).get("lang") == wanted, timeout)
    return settings(home).get("lang")


def settings(home):
    path = os.path.join(home, ".config", "Ardix", "settings.json")
    if not os.path.exists(path):
        return {}
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def audio_settings(home):
    path = os.path.join(home, ".config", "Ardix Key.settings")
    return open(path, encoding="utf-8").read() if os.path.exists(path) else ""


def saved_mute(home):
    """The input mute as the settings file holds it: "1", "0", or None when absent."""
    found = re.search(r'name="shouldMuteInput" val="(\d)"', audio_settings(home))
    return found.group(1) if found else None


def screen_rows(left, top, width, height):
    """The virtual screen's pixels in a rectangle, as rows of (r, g, b)."""
    with open(os.environ["XVFB_SCREEN"], "rb") as f:
        data = f.read()
    header = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line, colours = header[0], header[7], header[11], header[12], header[19]
    assert bits_per_pixel == 32 and byte_order == 0, f"screen file of {bits_per_pixel} bits, byte order {byte_order}"
    start = header_size + colours * 12
    rows = []
    for y in range(top, top + height):
        row = data[start + y * bytes_per_line + left * 4: start + y * bytes_per_line + (left + width) * 4]
        rows.append(list(zip(row[2::4], row[1::4], row[0::4])))
    return rows


def what_window_shows(window, editor_size):
    """What is wrong with the window's editor area, or "" when the panel fills it: the rows at
    its bottom mostly black (a strip the panel does not cover), or the muted bar's colour."""
    x, y, w, h = placement(window)
    border = (w - editor_size[0]) // 2
    rows = screen_rows(x + border, y + h - border - editor_size[1], editor_size[0], editor_size[1])
    black = [i for i, row in enumerate(rows[-MUTED_BAR_HEIGHT:]) if sum(1 for p in row if p == (0, 0, 0)) > 0.9 * len(row)]
    if len(black) > 2:
        return f"{len(black)} black rows among the bottom {MUTED_BAR_HEIGHT}"
    chrome = screen_rows(x, y, w, h - border - editor_size[1])   # title bar, and the bar while muted
    if any(MUTED_BAR_COLOUR in row for row in chrome):
        return "the muted bar is shown"
    return ""


def start(home, env):
    return subprocess.Popen([app], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=home)


def end(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def untick_mute_input(window):
    """Options > Audio/MIDI Settings..., untick "Mute audio input", close the dialog (Escape)."""
    click_at(window, OPTIONS_BUTTON)
    menu = find_window("^menu$")
    click_at(menu, (40, 14))
    dialog = find_window("^Audio/MIDI Settings$")
    click_at(dialog, MUTE_TOGGLE)
    xdotool("key", "--window", dialog, "Escape")
    assert wait_until(lambda: not xdotool("search", "--onlyvisible", "--name", "^Audio/MIDI Settings$").split()), "the settings dialog stays open"


with tempfile.TemporaryDirectory() as home:
    env = dict(os.environ, HOME=home)
    for variable in ("ARDIX_LANG", "ARDIX_THEME", "ARDIX_KEY_LOGO_WORD"):
        env.pop(variable, None)

    process = start(home, env)
    try:
        window = find_window("^Ardix Key$", 60)
        width, height = geometry(window)
        border = (width - 608) // 2
        assert border >= 0 and width - 2 * border == 608, f"window {width} x {height} for an editor 608 wide"
        chrome = height - 384   # title bar, borders and, input muted, the bar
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
        expected = (730 + 2 * border, 461 + chrome)
        assert wait_for_geometry(window, expected) == expected, f"after the zoom button: {geometry(window)}, expected {expected}"

        # Once more: 120 % -> 145 %.
        click_panel(window, (730, 461), 1.2, ZOOM_BUTTON)
        expected = (882 + 2 * border, 557 + chrome)
        assert wait_for_geometry(window, expected) == expected, f"after the second click: {geometry(window)}, expected {expected}"
        assert wait_until(lambda: what_window_shows(window, (882, 557)) == "the muted bar is shown"), \
            f"input muted: {what_window_shows(window, (882, 557)) or 'no bar seen'}"

        assert process.poll() is None, "the Standalone ended"
        assert not audio_settings(home), "audio settings saved before any change or quit"

        # Unticked, the bar goes and the panel fills the window, at this zoom and at each next.
        untick_mute_input(window)
        chrome -= MUTED_BAR_HEIGHT
        for step in [2, 3, 0, 1]:
            editor = ZOOM_STEPS[step]
            expected = (editor[0] + 2 * border, editor[1] + chrome)
            assert wait_for_geometry(window, expected) == expected, f"input unmuted, {editor}: {geometry(window)}, expected {expected}"
            assert wait_until(lambda: what_window_shows(window, editor) == ""), \
                f"input unmuted, editor {editor}: {what_window_shows(window, editor)}"
            click_panel(window, editor, editor[0] / 608, ZOOM_BUTTON)

        # The change is written at once: killed outright, the Standalone keeps it.
        assert wait_until(lambda: saved_mute(home) == "0", 30), f"audio settings after unticking: {audio_settings(home)!r}"
        process.kill()
        process.wait(timeout=60)
    finally:
        end(process)

    process = start(home, env)
    try:
        window = find_window("^Ardix Key$", 60)
        expected = (608 + 2 * border, 384 + chrome)   # the zoom, a plug-in state, was lost with the kill
        assert wait_for_geometry(window, expected) == expected, f"restarted after SIGKILL: {geometry(window)}, expected {expected} (input unmuted)"
        assert saved_mute(home) == "0", audio_settings(home)

        # Ended by SIGTERM (a logout, `kill`), it quits as its close button does, saving its
        # audio settings on the way out.
        os.remove(os.path.join(home, ".config", "Ardix Key.settings"))
        process.terminate()
        process.wait(timeout=60)
        assert saved_mute(home) == "0", f"audio settings after SIGTERM: {audio_settings(home)!r}"
    finally:
        end(process)

print("standalone checks passed")
