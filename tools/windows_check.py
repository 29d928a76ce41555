#!/usr/bin/env python3
"""Holds the Windows binaries, run under Wine, to what the Linux ones do: the same sound through both formats with every
impulse response, saved states that cross between the systems, the same message for each mistake, and a sample stretched
and transposed as much as on Linux, where another engine stretches.

Run on a screen of its own, after `tools/build release halvane-host halvane-stretch` and `tools/build windows`:
./test windows. It builds the Windows binaries once more, to see that a build with nothing changed builds nothing.
"""

import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import time
from pathlib import Path

project = Path(__file__).resolve().parent.parent
linux_host = project / "build/bin/halvane-host"
windows_host = project / "build/windows/bin/halvane-host.exe"
linux_stretch = project / "build/bin/halvane-stretch"
windows_stretch = project / "build/windows/bin/halvane-stretch.exe"

# The sound may differ by what the compilers and the transforms round differently, and no more.
tolerance = 1.0e-4

impulses = ["Angelic", "Astral Nebula", "Cinematic Love", "Covered In Light", "Forest Flow", "Muted Dream",
            "Ohm Haven", "River Reverie", "Solar Wind", "Soothing Stream", "Stadium Vox"]

passes, failures = [], []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what, flush=True)
    (passes if condition else failures).append(what)


def read_samples(path):
    """The samples of a WAV file of 32-bit floats, as the host writes them, all channels interleaved."""
    data = Path(path).read_bytes()
    position, samples, is_float = 12, None, False

    while position + 8 <= len(data):
        kind, size = struct.unpack_from("<4sI", data, position)
        body = data[position + 8:position + 8 + size]

        if kind == b"fmt ":
            tag, _, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            is_float = bits == 32 and (tag == 3 or (tag == 0xFFFE and body[24:26] == b"\x03\x00"))
        elif kind == b"data":
            samples = struct.unpack("<%df" % (len(body) // 4), body)

        position += 8 + size + (size & 1)

    if samples is None or not is_float:
        raise ValueError(f"{path} is not a WAV file of 32-bit floats")

    return samples


def largest_difference(folder, first, second):
    a, b = read_samples(folder / first), read_samples(folder / second)
    return max(abs(x - y) for x, y in zip(a, b)) if len(a) == len(b) > 0 else float("inf")


class Hosts:
    """Runs both hosts in one folder, with the same words. Files are named relative to the folder, so that both
    systems read the same names. Wine's folder lies in it too: it is made on entering, and on leaving, Wine is waited
    for, so that the folder can then be removed."""

    def __init__(self, folder):
        self.folder = folder
        self.environment = dict(os.environ, WINEPREFIX=str(folder / "wine"), WINEARCH="win64", WINEDEBUG="-all",
                                WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d")

    def __enter__(self):
        try:
            subprocess.run(["wineboot", "--init"], env=self.environment, check=True, capture_output=True)
        finally:
            self.wait_for_wine()

        return self

    def __exit__(self, *_):
        self.wait_for_wine()

    def wait_for_wine(self):
        """Wine's server outlives the last program by a few seconds, and writes the registry into Wine's folder as it
        ends: the folder can be removed only once it has. One that is still there after a minute is told to end."""
        try:
            subprocess.run(["wineserver", "--wait"], env=self.environment, timeout=60)
        except subprocess.TimeoutExpired:
            subprocess.run(["wineserver", "--kill"], env=self.environment)
            subprocess.run(["wineserver", "--wait"], env=self.environment, timeout=60)

    def linux(self, *words, display=True):
        environment = dict(os.environ) if display else dict(os.environ, DISPLAY="none")
        return self.run([str(linux_host), *words], environment)

    def windows(self, *words):
        return self.run(["wine", str(windows_host), *words], self.environment)

    def stretch(self, system, *words):
        if system == "linux":
            return self.run([str(linux_stretch), *words], dict(os.environ))

        return self.run(["wine", str(windows_stretch), *words], self.environment)

    def run(self, command, environment):
        outcome = subprocess.run(command, cwd=self.folder, env=environment, capture_output=True, text=True, timeout=600)
        return outcome.returncode, (outcome.stdout + outcome.stderr).replace("\r\n", "\n")


def check_rebuild():
    """A second build with nothing changed builds nothing: each build of the Windows binaries makes their libraries
    again as far as they are missing, and what it leaves as it was must keep its time, or every object that includes it
    is compiled again."""
    build = subprocess.run([str(project / "tools/build"), "windows"], cwd=project, capture_output=True, text=True)
    steps = [line for line in (build.stdout + build.stderr).splitlines() if re.match(r"\[[1-9]\d*/\d+\] ", line)]
    check(build.returncode == 0 and not steps,
          f"a second tools/build windows, with nothing changed, built nothing ({len(steps)} steps)")

    for line in (steps[:10] if build.returncode == 0 else (build.stdout + build.stderr).splitlines()[-20:]):
        print("      " + line)


def check_sound(hosts):
    hosts.linux("demo", "in.wav", "--tail", "0")

    for impulse in impulses:
        settings = ["--impulse", impulse, "--set", "WetIn=1", "--set", "DryOut=0.5", "--tail", "1"]
        hosts.linux("render", "in.wav", "linux.wav", *settings)

        for format in ("vst3", "vst2"):
            code, output = hosts.windows("render", "in.wav", format + ".wav", "--format", format, *settings)
            difference = largest_difference(hosts.folder, "linux.wav", format + ".wav") if code == 0 else float("inf")
            # What the host says beyond the file that it wrote, such as why it failed.
            said = output.replace(f"Rendered {format}.wav\n", "").strip()
            check(difference < tolerance, f"{impulse} through the Windows {format.upper()} sounds as on Linux "
                                          f"(largest difference {difference:.2g})" + (" " + said if said else ""))


def check_states(hosts):
    linux_settings = ["--impulse", "Forest Flow", "--set", "WetIn=0.6", "--set", "LPDry=0.4", "--tail", "0"]
    windows_settings = ["--impulse", "Solar Wind", "--set", "WetOut=0.3", "--set", "HPWet=0.2", "--tail", "0"]

    hosts.linux("demo", "plain.wav", "--tail", "0")
    hosts.linux("demo", "set-on-linux.wav", "--save-state", "linux.state", *linux_settings)
    hosts.windows("demo", "set-on-windows.wav", "--format", "vst2", "--save-state", "windows.state", *windows_settings)

    for format in ("vst3", "vst2"):
        hosts.windows("demo", "restored-on-windows.wav", "--format", format, "--load-state", "linux.state", "--tail", "0")
        difference = largest_difference(hosts.folder, "set-on-linux.wav", "restored-on-windows.wav")
        check(difference < tolerance, f"a state saved on Linux sounds the same in the Windows {format.upper()} ({difference:.2g})")

    hosts.linux("demo", "restored-on-linux.wav", "--load-state", "windows.state", "--tail", "0")
    difference = largest_difference(hosts.folder, "set-on-windows.wav", "restored-on-linux.wav")
    check(difference < tolerance, f"a state saved on Windows sounds the same on Linux ({difference:.2g})")
    check(largest_difference(hosts.folder, "plain.wav", "restored-on-linux.wav") > tolerance, "the restored state is not the default")


def write_tone(path, rate, frequency, seconds, silence):
    """A stereo WAV of 32-bit floats: a tone at half of full scale, then silence."""
    frames = [0.5 * math.sin(2 * math.pi * frequency * i / rate) for i in range(int(rate * seconds))] + [0.0] * int(rate * silence)
    data = struct.pack("<%df" % (2 * len(frames)), *(x for frame in frames for x in (frame, frame)))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, 3, 2, rate, rate * 8, 8, 32,
                         b"data", len(data))
    Path(path).write_bytes(header + data)


def measure_tone(path, rate):
    """How long a tone lasts, from its first to its last sample above a fifth of its level, and its frequency over the
    middle half of that, in whole cycles counted past a threshold on either side, which the small ripples that
    stretching leaves on a sine do not cross."""
    left = read_samples(path)[0::2]
    loud = [i for i, x in enumerate(left) if abs(x) > 0.1]

    if not loud:
        return 0.0, 0.0

    first, last = loud[0], loud[-1]
    start, end = first + (last - first) // 4, last - (last - first) // 4
    cycles, below = 0, False

    for x in left[start:end]:
        if x < -0.1:
            below = True
        elif x > 0.1 and below:
            cycles, below = cycles + 1, False

    return (last - first) / rate, cycles / ((end - start) / rate) if end > start else 0.0


def check_stretch(hosts):
    """The engines differ, so the Windows one is held to the length and the pitch that are asked for, as closely as the
    Linux one comes to them."""
    rate, frequency = 44100, 441.0
    write_tone(hosts.folder / "tone.wav", rate, frequency, 1.0, 1.0)

    for ratio, semitones in ((1.5, 0), (0.75, 0), (1.0, 12), (1.25, -5)):
        wanted_length, wanted_pitch = ratio, frequency * 2 ** (semitones / 12)
        heard = {}

        for system in ("linux", "windows"):
            code, output = hosts.stretch(system, "tone.wav", system + "-stretched.wav", "--ratio", str(ratio), "--semitones", str(semitones))
            heard[system] = measure_tone(hosts.folder / (system + "-stretched.wav"), rate) if code == 0 else (0.0, 0.0)

            if code != 0:
                print("      " + output.strip())

        (linux_length, linux_pitch), (windows_length, windows_pitch) = heard["linux"], heard["windows"]
        check(abs(windows_length - wanted_length) <= abs(linux_length - wanted_length) + 0.03
              and abs(windows_pitch - wanted_pitch) <= abs(linux_pitch - wanted_pitch) + 0.01 * wanted_pitch,
              f"stretched {ratio} times and moved {semitones} semitones on Windows, a second of {frequency:g} Hz lasts "
              f"{windows_length:.3f} s at {windows_pitch:.1f} Hz (Linux: {linux_length:.3f} s at {linux_pitch:.1f} Hz; "
              f"asked: {wanted_length:.3f} s at {wanted_pitch:.1f} Hz)")


def write_wav(path, channels, rate, frames, sample_format=1, bits=16, cut=0):
    """A WAV file of noise, with its header made by hand so that any rate and format can be written; "cut" bytes are
    then taken from its end, as from a file whose writing stopped."""
    width = bits // 8
    data = bytes((i * 7919 + 13) % 251 for i in range(frames * channels * width))
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(data), b"WAVE", b"fmt ", 16, sample_format, channels,
                         rate, rate * channels * width, channels * width, bits, b"data", len(data))
    Path(path).write_bytes((header + data)[:len(header) + len(data) - cut])


def normalised_output(hosts, output):
    """A Windows message with its paths named as on Linux: Wine shows the folder with a drive and backslashes."""
    windows_folder = "Z:" + str(hosts.folder).replace("/", "\\")

    if windows_folder in output:
        start = output.index(windows_folder)
        path_end = output.find(" ", start)
        path_end = len(output.rstrip("\n")) if path_end < 0 else path_end
        output = output[:start] + output[start:path_end].replace(windows_folder, str(hosts.folder)).replace("\\", "/") + output[path_end:]

    return output


def check_same_message(hosts, words, fails=True):
    linux_code, linux_output = hosts.linux(*words.split(), display=False)
    windows_code, windows_output = hosts.windows(*words.split())
    windows_output = normalised_output(hosts, windows_output)
    check(windows_code == linux_code and (linux_code != 0) == fails and windows_output == linux_output and linux_output != "",
          f"{words!r} gives the same message on Windows: {windows_output.strip()!r}")


def check_mistakes(hosts):
    Path(hosts.folder / "out.wav").write_text("precious")
    inputs = hosts.folder / "in"
    (inputs / "folder.wav").mkdir(parents=True)
    write_wav(inputs / "surround.wav", 6, 44100, 4410)
    write_wav(inputs / "slow.wav", 2, 1, 100)
    write_wav(inputs / "fast.wav", 2, 1536000, 100)
    write_wav(inputs / "double.wav", 2, 44100, 4410, sample_format=3, bits=64)
    write_wav(inputs / "cut.wav", 2, 44100, 8000, cut=2000 * 4)
    write_wav(inputs / "header.wav", 2, 44100, 100)
    Path(inputs / "header.wav").write_bytes(Path(inputs / "header.wav").read_bytes()[:30])
    write_wav(inputs / "unsized.wav", 2, 44100, 4410)
    unsized = bytearray(Path(inputs / "unsized.wav").read_bytes())
    unsized[40:44] = bytes(4)
    Path(inputs / "unsized.wav").write_bytes(bytes(unsized))

    mistakes = [
        "render missing.wav out.wav", "render out.wav out.wav", "demo out.wav --set Nonsense=0.5",
        "demo out.wav --set WetIn=1.5", "demo out.wav --set WetIn=nan", "demo out.wav --impulse Garage",
        "demo out.wav --block 12x", "demo out.wav --tail", "demo out.wav --format au", "demo out.wav --load-state missing",
        "demo out.wav --load-state out.wav", "demo out.wav --tail 0 --save-state missing/state", "demo missing/out.wav",
        "paint", "render in/folder.wav out.wav", "render in/surround.wav out.wav", "render in/slow.wav out.wav",
        "render in/fast.wav out.wav", "render in/double.wav out.wav", "render in/header.wav out.wav", "info --save-state state",
    ]

    for mistake in mistakes:
        check_same_message(hosts, mistake)

    check(Path(hosts.folder / "out.wav").read_text() == "precious", "no mistake wrote over the output")

    # A file cut short, or whose header gives no length, is rendered as far as it goes, with a warning.
    check_same_message(hosts, "render in/cut.wav cut.wav --tail 0 --format vst2", fails=False)
    check_same_message(hosts, "render in/unsized.wav unsized.wav --tail 0", fails=False)


def wait_for(condition, what, seconds=120):
    """Asks again until the condition holds: Wine starts slowly, and the window paints when it will."""
    deadline = time.monotonic() + seconds

    while time.monotonic() < deadline:
        if result := condition():
            return result

        time.sleep(0.2)

    raise TimeoutError(what)


def read_window(window):
    """The window's pixels as rows of RGB bytes, through xwd and netpbm, or None while it can't be read."""
    picture = subprocess.run(f"xwd -silent -id {window} 2>/dev/null | xwdtopnm 2>/dev/null", shell=True,
                             capture_output=True).stdout

    if not picture.startswith(b"P6"):
        return None

    fields, position = [], 0

    # A binary PPM: "P6", width, height and the largest value, each after white space, then one white space.
    while len(fields) < 4:
        while picture[position:position + 1].isspace():
            position += 1

        end = position

        while not picture[end:end + 1].isspace():
            end += 1

        fields.append(picture[position:end])
        position = end

    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError("xwdtopnm gave no picture of 8-bit RGB")

    return int(fields[1]), int(fields[2]), picture[position + 1:]


def find_window(process):
    def search():
        if process.poll() is not None:
            raise RuntimeError("the host ended before its window opened")

        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^ZT Halvane v1$"], capture_output=True, text=True)
        return found.stdout.split()[0] if found.stdout.split() else None

    return wait_for(search, "the window did not open")


def settled_picture(window):
    """The window once two readings in a row agree, so that the interface has painted."""
    last = [None]

    def settled():
        current = read_window(window)
        done = current is not None and current == last[0] and current[0] >= 770
        last[0] = current
        return current if done else None

    return wait_for(settled, "the window never settled")


def save_picture(name, picture):
    if folder := os.environ.get("VEXA_PICTURES"):
        width, height, pixels = picture
        image = b"P6\n%d %d\n255\n" % (width, height) + pixels
        Path(folder, name + ".png").write_bytes(subprocess.run(["pnmtopng"], input=image, capture_output=True).stdout)


def share_of_like_pixels(first, second):
    """The share of the interface's pixels that differ by little: text is drawn by each system's own rasteriser."""
    (width, height, a), (other_width, other_height, b) = first, second
    face_width, face_height = 770, 350

    if min(width, other_width) < face_width or min(height, other_height) < face_height:
        return 0.0

    # The face is the bottom of each window, below whatever title bar the system gives it.
    like = 0

    for row in range(face_height):
        start_a = ((height - face_height + row) * width) * 3
        start_b = ((other_height - face_height + row) * other_width) * 3
        line_a, line_b = a[start_a:start_a + face_width * 3], b[start_b:start_b + face_width * 3]
        like += sum(1 for i in range(0, face_width * 3, 3) if max(abs(line_a[i + c] - line_b[i + c]) for c in range(3)) <= 40)

    return like / (face_width * face_height)


def visible_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", ""], capture_output=True, text=True)
    return set(found.stdout.split())


def window_size(window):
    found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True).stdout
    values = dict(line.split("=", 1) for line in found.split())
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def choose_next_space(window, picture, outcome):
    """Clicks the selector, and in its list the space after the first one shown, "Forest Flow". The choice shows in
    the state that closing the window saves; that the window paints it is held here."""
    height = picture[1]
    before = visible_windows()

    def open_list():
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "mousemove", "--window", window, str(546 + 105),
                        str(height - 350 + 18 + 15), "click", "1"], check=True)

        # A click that comes while Wine is still settling the window is lost, and is given again. The list is the
        # largest of the windows that it brings, beside its shadows.
        try:
            return wait_for(lambda: max(visible_windows() - before, key=lambda w: window_size(w)[0] * window_size(w)[1],
                                        default=None), "", 5)
        except TimeoutError:
            return None

    menu = wait_for(open_list, "the selector did not open its list")
    width, menu_height = window_size(menu)

    # A click on the list can be lost as well, and is given again while the list is still there.
    for _ in range(5):
        subprocess.run(["xdotool", "mousemove", "--window", menu, str(width // 2),
                        str(int(menu_height / len(impulses) * 4.5)), "click", "1"])

        try:
            wait_for(lambda: menu not in visible_windows(), "", 10)
            break
        except TimeoutError:
            pass
    else:
        raise TimeoutError("the list stayed open")

    try:
        wait_for(lambda: (current := read_window(window)) is not None and current != picture, "", 30)
        outcome["repainted"] = True
    except TimeoutError:
        outcome["repainted"] = False


def run_window_session(hosts, action):
    """Opens the window on Windows, does what is asked with it, and closes it as a user does, which saves the state."""
    (hosts.folder / "chosen.state").unlink(missing_ok=True)
    windows = subprocess.Popen(["wine", str(windows_host), "open", "--save-state", "chosen.state"], cwd=hosts.folder,
                               env=hosts.environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    try:
        window = find_window(windows)
        action(window, settled_picture(window))
        subprocess.run(["xdotool", "windowactivate", "--sync", window, "key", "alt+F4"], check=True)
        windows.wait(timeout=120)
    finally:
        if windows.poll() is None:
            windows.kill()

    return windows.returncode == 0 and (hosts.folder / "chosen.state").exists()


def check_window(hosts):
    """Opens the window on both systems and compares them, then chooses a space on Windows."""
    linux = subprocess.Popen([str(linux_host), "open"], cwd=hosts.folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    try:
        linux_picture = settled_picture(find_window(linux))
    finally:
        linux.terminate()
        linux.wait()

    def compare(window, windows_picture):
        save_picture("window-linux", linux_picture)
        save_picture("window-windows", windows_picture)
        share = share_of_like_pixels(linux_picture, windows_picture)
        check(share > 0.9, f"the window on Windows looks as on Linux ({share:.0%} of its pixels alike)")

    check(run_window_session(hosts, compare), "closing the window on Windows saved the state")
    hosts.linux("demo", "next.wav", "--impulse", "Forest Flow", "--tail", "0")

    # The list may take a click that comes too soon after it opened for one outside it, and close unchosen: the
    # state tells, and the choice is made again in a new window.
    for attempt in range(5):
        outcome = {}

        # A window that never took the choice is closed, and the choice is made again in a new one.
        try:
            saved = run_window_session(hosts, lambda window, picture: choose_next_space(window, picture, outcome))
        except TimeoutError as stuck:
            print(f"      try {attempt + 1}: {stuck}")
            saved = False

        hosts.linux("demo", "chosen.wav", "--load-state", "chosen.state", "--tail", "0")
        difference = largest_difference(hosts.folder, "chosen.wav", "next.wav") if saved else float("inf")

        if difference < tolerance:
            break

    check(difference < tolerance, f"the selector on Windows changed the space ({difference:.2g}, {attempt + 1} tries)")
    check(outcome.get("repainted", False), "the window on Windows painted again after the choice")


def main():
    for binary in (linux_host, windows_host, linux_stretch, windows_stretch):
        if not binary.exists():
            sys.exit(f"{binary} has not been built: run ./test windows")

    check_rebuild()

    with tempfile.TemporaryDirectory() as scratch, Hosts(Path(scratch)) as hosts:
        check_sound(hosts)
        check_states(hosts)
        check_mistakes(hosts)
        check_stretch(hosts)
        check_window(hosts)

    print(f"Windows: {len(passes)} passed, {len(failures)} failed")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
