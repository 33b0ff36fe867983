#!/usr/bin/python3
"""The program end to end under Wine, on the X display: the real
kdconverter.exe with the Wine-hosted conversion library, driven with xdotool
clicks, the PowerShell stand-in and a real drop; its screens read back as
screenshots and its MP4 files checked with ffprobe and ffmpeg.

usage: wine_app_test.py --scenario main|drop|fallback|stock --exe ... (see the arguments)

Fails, never skips, without a display or Wine.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time

TITLE = "KADMIRA Video Converter"

# Where things are on the screen at 96 dpi (window pixels).
START, ADD, CLEAR, MENU, MINIMISE, CLOSE = (42, 24), (152, 24), (301, 24), (646, 24), (706, 24), (736, 24)
MENU_RU, MENU_EN, MENU_DARK, MENU_STORAGE = (600, 105), (600, 133), (600, 190), (600, 427)
SCRIM = (100, 450)
AWAY = (380, 505)  # empty list area: no hover anywhere

WHITE = (255, 255, 255)

LIGHT = {"ready": (0x2E, 0x7D, 0x32), "error": (0xE0, 0x31, 0x37), "waiting": (0x8A, 0x6D, 0x00)}
LIGHT_TEXT = (0x22, 0x24, 0x28)
DARK = {"ready": (0x66, 0xBB, 0x6A), "error": (0xFF, 0x6B, 0x6B), "waiting": (0xE0, 0xC0, 0x50)}


class Failed(Exception):
    pass


def check(cond, what):
    if not cond:
        raise Failed(what)
    print("ok:", what, flush=True)


def wait_for(what, cond, timeout=30.0, step=0.1):
    end = time.monotonic() + timeout
    while True:
        value = cond()
        if value:
            print("ok:", what, flush=True)
            return value
        if time.monotonic() > end:
            raise Failed("timed out: " + what)
        time.sleep(step)


def act_until(what, act, cond, last_timeout=15.0, attempts=3):
    """Does act(attempt) and waits for cond, doing it again where it did not
    take: a Wine dialog may show before its controls take input. The last
    wait is the longest."""
    for attempt in range(attempts):
        act(attempt)
        try:
            return wait_for(what, cond, timeout=8 if attempt < attempts - 1 else last_timeout)
        except Failed:
            if attempt == attempts - 1:
                raise


def require_display_and_wine():
    """Fails, never skips, without an X display that answers or without Wine."""
    if not os.environ.get("DISPLAY"):
        raise Failed("no X display (DISPLAY is not set)")
    if subprocess.run(["xdpyinfo"], capture_output=True).returncode != 0:
        raise Failed("the X display %s does not answer" % os.environ["DISPLAY"])
    if not shutil.which("wine") or not os.environ.get("WINEPREFIX"):
        raise Failed("no Wine (wine or WINEPREFIX missing)")


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Image:
    """A screenshot as RGB bytes, from ImageMagick's PPM output."""

    def __init__(self, data):
        # Four header fields, each ended by one white-space byte; the pixels
        # may begin with bytes that look like white space.
        fields, i = [], 0
        while len(fields) < 4:
            while data[i : i + 1].isspace():
                i += 1
            j = i
            while not data[j : j + 1].isspace():
                j += 1
            fields.append(data[i:j])
            i = j + 1
        if fields[0] != b"P6" or fields[3] != b"255":
            raise Failed("not an 8-bit PPM screenshot")
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[i : i + self.width * self.height * 3]

    def at(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i : i + 3])

    def count(self, colour, x0, y0, x1, y1, tolerance=40):
        n = 0
        for y in range(y0, y1):
            for x in range(x0, x1):
                p = self.at(x, y)
                if all(abs(p[k] - colour[k]) <= tolerance for k in range(3)):
                    n += 1
        return n

    def crop(self, x0, y0, x1, y1):
        rows = [self.pixels[(y * self.width + x0) * 3 : (y * self.width + x1) * 3] for y in range(y0, y1)]
        return b"".join(rows)


def read_png(path):
    out = subprocess.run(["convert", path, "-alpha", "off", "-depth", "8", "ppm:-"], check=True, capture_output=True)
    return Image(out.stdout)


class Program:
    """kdconverter.exe from `app_dir` under Wine, its output in `log_path`;
    `window` the id of its X window once found."""

    def __init__(self, app_dir, env, log_path, cwd=None, exit_timeout=15):
        self.log_path, self.exit_timeout = log_path, exit_timeout
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen(["wine", os.path.join(app_dir, "kdconverter.exe")], cwd=cwd,
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = None

    def alive(self):
        if self.proc.poll() is not None:
            raise Failed("the program ended with status %d" % self.proc.returncode)
        return True

    def wait_exit(self, timeout=None):
        try:
            return self.proc.wait(timeout or self.exit_timeout)
        except subprocess.TimeoutExpired:
            raise Failed("the program did not end")

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def log_text(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def failure_text(self):
        """Where to read more: the log's path, and its last lines, since a
        CI run keeps only what the test prints."""
        tail = self.log_text().splitlines()[-20:]
        return "log %s%s" % (self.log_path, "".join("\n  | " + line for line in tail))

    def wait_for_window(self):
        """The window at 96 dpi, as the scenarios show it."""
        self.window = wait_for("the window opens", self.find_window, timeout=30)

    def find_window(self):
        if self.proc.poll() is not None:
            raise Failed("the program ended at start with status %d" % self.proc.returncode)
        out = subprocess.run(["xdotool", "search", "--name", "^%s$" % TITLE], capture_output=True, text=True)
        ids = out.stdout.split()
        if not ids:
            return None
        # Mapped and drawn: a screenshot of the right size.
        info = subprocess.run(["xwininfo", "-id", ids[0]], capture_output=True, text=True).stdout
        return ids[0] if "IsViewable" in info and "Width: 760" in info else None

    def shot(self, save=None):
        out = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], check=True, capture_output=True)
        if save:
            subprocess.run(["convert", "ppm:-", save], input=out.stdout, check=True)
        return Image(out.stdout)

    def settle(self, timeout=10):
        """Waits until two screenshots a little apart are the same."""
        last = [None]

        def same():
            img = self.shot()
            done = last[0] is not None and img.pixels == last[0].pixels
            last[0] = img
            return img if done else None

        return wait_for("the screen settles", same, timeout=timeout, step=0.15)

    def click(self, *points):
        """Clicks at each point in turn; a number in place of a point waits
        that many seconds."""
        cmd = ["xdotool"]
        for point in points:
            if isinstance(point, (int, float)):
                cmd += ["sleep", str(point)]
                continue
            x, y = point
            cmd += ["mousemove", "--window", self.window, str(x), str(y), "click", "1"]
        cmd += ["mousemove", "--window", self.window, str(AWAY[0]), str(AWAY[1])]
        subprocess.run(cmd, check=True)


def row_y(i):
    return 48 + 30 + 34 * i + 17


def row_state(img, i, colours):
    """The state a row's status column shows, by the colour of its text."""
    y = row_y(i)
    best, best_n = None, 0
    for state, colour in colours.items():
        n = img.count(colour, 600, y - 9, 755, y + 9, tolerance=30)
        if n > best_n:
            best, best_n = state, n
    return best if best_n >= 8 else None


def rows_shown(img, colours, count):
    return [row_state(img, i, colours) for i in range(count)]


class Scenario:
    def __init__(self, args):
        self.args = args
        self.work = args.work
        shutil.rmtree(self.work, ignore_errors=True)
        self.app = os.path.join(self.work, "app")
        self.inputs = os.path.join(self.work, "Записи с камер")
        self.out = os.path.join(self.work, "Вывод ’s")
        self.shots = os.path.join(self.work, "shots")
        for d in (self.app, self.inputs, self.out, self.shots):
            os.makedirs(d)
        shutil.copy(args.exe, os.path.join(self.app, "kdconverter.exe"))
        shutil.copy(os.path.join(args.library_dir, "ffmpeg.dll"), self.app)
        self.ps_log = os.path.join(self.work, "powershell-args.txt")
        self.ps_reply = os.path.join(self.work, "powershell-reply.txt")
        self.ps_hold = os.path.join(self.work, "powershell-hold")
        env = dict(os.environ)
        env.update({
            "LANG": env.get("LANG") if "UTF-8" in env.get("LANG", "") else "C.UTF-8",
            "WINEDLLPATH": args.library_dir,
            "KDDEBUG": "1",
            "KD_PS_LOG": winpath(self.ps_log),
            "KD_PS_REPLY": winpath(self.ps_reply),
            "KD_PS_DELAY_MS": "1000",
            "KD_PS_HOLD": winpath(self.ps_hold),
        })
        env.pop("KDFFMPEG_PATH", None)
        self.env = env
        if args.scenario == "stock":
            self.make_stock_prefix()
        else:
            self.install_standin()
        self.cases = self.write_recordings()

    def make_stock_prefix(self):
        """A prefix of the scenario's own, as wineboot makes it for a user:
        Wine's own powershell.exe, no stand-in."""
        self.env["WINEPREFIX"] = os.path.join(self.work, "prefix")
        r = subprocess.run(["wineboot", "-i"], env=self.env, stdin=subprocess.DEVNULL, capture_output=True)
        check(r.returncode == 0, "wineboot makes the scenario's prefix")

    def standin_path(self):
        prefix = self.env["WINEPREFIX"]
        folder = os.path.join(prefix, "drive_c", "windows", "system32", "WindowsPowerShell", "v1.0")
        return os.path.join(folder, "powershell.exe")

    def install_standin(self):
        os.makedirs(os.path.dirname(self.standin_path()), exist_ok=True)
        shutil.copy(self.args.standin, self.standin_path())

    def write_recordings(self):
        # The long recordings serve the batches of the main scenario.
        count = "6" if self.args.scenario == "main" else "0"
        out = subprocess.run(["wine", self.args.recordings, winpath(self.inputs), count, "300"],
                             env=self.env, capture_output=True, text=True)
        if out.returncode != 0:
            raise Failed("writing the recordings: " + out.stderr)
        cases = []
        for line in out.stdout.splitlines():
            name, codec, tag, frames, audio = line.split()
            cases.append({"name": name, "codec": codec, "tag": tag, "frames": int(frames), "audio": audio})
        return cases

    def reply(self, paths):
        with open(self.ps_reply, "w", encoding="utf-8", newline="") as f:
            f.write("\r\n".join(paths) + "\r\n")

    def ps_calls(self):
        if not os.path.exists(self.ps_log):
            return []
        calls, current = [], []
        with open(self.ps_log, encoding="utf-8") as f:
            for line in f.read().split("\n"):
                if line == "--end--":
                    calls.append(current)
                    current = []
                elif line or current:
                    current.append(line)
        return calls

    def start(self, name, cwd=None):
        p = Program(self.app, self.env, os.path.join(self.work, name + ".log"), cwd)
        p.wait_for_window()
        return p

    def window_state(self, action):
        """The window as Windows sees it: "minimized" or "normal", once
        `action` (query or restore) is done."""
        out = subprocess.run(["wine", self.args.window_state, action], env=self.env,
                             capture_output=True, text=True)
        return out.stdout.strip()

    def golden(self, program, name, settle=True):
        img = program.settle() if settle else program.shot()
        program.shot(os.path.join(self.shots, name + ".png"))
        want = read_png(os.path.join(self.args.goldens, name + ".png"))
        check(img.width == want.width and img.height == want.height, "screenshot size is the golden's")
        worst = 0
        for i in range(0, len(want.pixels)):
            d = abs(img.pixels[i] - want.pixels[i])
            if d > worst:
                worst = d
        check(worst <= 2, "the screen matches the golden frame %s (largest difference %d)" % (name, worst))

    def mp4_check(self, outputs):
        """ffprobe and framemd5 of every MP4; outputs: [(file in out, case)]."""
        manifest = os.path.join(self.out, "manifest.txt")
        # check_mp4.sh reads names without blanks; the rest are checked here.
        standard = [(f, c) for f, c in outputs if c["frames"] == 50 and " " not in f]
        own = [(f, c) for f, c in outputs if (f, c) not in standard]
        with open(manifest, "w", encoding="utf-8") as m:
            for f, c in standard:
                m.write("%s %s %s - %s\n" % (f, c["codec"], c["tag"], c["audio"]))
        if standard:
            r = subprocess.run([self.args.check_mp4, self.out, self.args.media], capture_output=True, text=True)
            print(r.stdout, end="")
            check(r.returncode == 0, "check_mp4 passes for %d MP4 files" % len(standard))
        os.remove(manifest)
        for f, c in own:
            raw = "video.h265" if c["codec"] == "hevc" else "video.h264"
            source = self.framemd5(["-f", c["codec"], "-i", os.path.join(self.args.media, raw)])
            path = os.path.join(self.out, f)
            probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-count_frames",
                                    "-show_entries", "stream=codec_name,nb_read_frames,avg_frame_rate",
                                    "-of", "default=nw=1", path], capture_output=True, text=True).stdout
            check("codec_name=%s" % c["codec"] in probe and "nb_read_frames=%d" % c["frames"] in probe
                  and "avg_frame_rate=25/1" in probe, "%s: %s, %d frames at 25 fps" % (f, c["codec"], c["frames"]))
            repeats = c["frames"] // 50
            check(self.framemd5(["-i", path]) == source * repeats, "%s: every picture bit for bit" % f)
            tracks = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                     "stream=codec_name", "-of", "csv=p=0", path], capture_output=True,
                                    text=True).stdout.split()
            check(tracks == (["aac"] if c["audio"] == "1" else []), "%s: audio tracks %s" % (f, tracks))

    @staticmethod
    def framemd5(inputs):
        out = subprocess.run(["ffmpeg", "-nostdin", "-v", "error"] + inputs + ["-map", "0:v:0", "-f", "framemd5", "-"],
                             capture_output=True, text=True, check=True).stdout
        return [line.split(",")[-1].strip() for line in out.splitlines() if line and not line.startswith("#")]

    def config(self):
        path = os.path.join(self.app, "config.ini")
        if not os.path.exists(path):
            return None
        with open(path, encoding="utf-8") as f:
            return f.read()


def wait_idle(program, idle_bar, timeout=60):
    """Until the Start button reads Start again (the run has ended)."""
    return wait_for("the run ends (the button reads Start again)",
                    lambda: program.shot().crop(0, 0, 120, 48) == idle_bar, timeout=timeout, step=0.2)


def main_scenario(s):
    standard = [c for c in s.cases if c["frames"] == 50]
    long = [c for c in s.cases if c["frames"] != 50]
    p = s.start("run1")
    try:
        # The first frame is the golden empty list in Russian and the light palette.
        s.golden(p, "main_empty_ru_light")
        idle_bar = p.shot().crop(0, 0, 120, 48)

        # Add files: the open dialog through PowerShell, found by full path.
        added = [winpath(os.path.join(s.inputs, c["name"])) for c in standard]
        added.append(winpath(os.path.join(s.inputs, "broken.avi")))
        s.reply(added + [winpath(os.path.join(s.inputs, "missing.avi"))])
        # The stand-in takes a while, as a user does: meanwhile the window
        # draws and takes clicks, and a second Add files opens nothing.
        p.click(ADD, ADD, MENU)
        wait_for("the menu opens while the dialog is open",
                 lambda: p.shot().at(*SCRIM) != WHITE, timeout=5)
        p.click(SCRIM)
        wait_for("the dialog's files are listed",
                 lambda: rows_shown(p.shot(), LIGHT, len(added)) == ["waiting"] * len(added))
        calls = s.ps_calls()
        check(len(calls) == 1 and len(calls[0]) == 4, "one PowerShell run, with four arguments")
        a = calls[0]
        check(a[:3] == ["-NoProfile", "-STA", "-Command"], "PowerShell options")
        check(a[3].startswith("[void](Get-UICulture); [Console]::OutputEncoding = [Text.Encoding]::UTF8;")
              and "$d.Title = 'Выберите файлы для конвертации'; " in a[3]
              and a[3].endswith("if ($d.ShowDialog() -eq 'OK') { $d.FileNames -join \"`n\" }; "
                                "'<kdconverter dialog end>'"),
              "the open-files script arrives intact, followed by printing the end line")

        # The save path: the folder dialog; a folder named with ’ arrives whole.
        s.reply([winpath(s.out)])
        p.click(MENU, MENU_STORAGE)
        wait_for("the chosen folder is written to config.ini",
                 lambda: s.config() and ("output_dir=" + winpath(s.out) + "\n") in s.config())
        calls = s.ps_calls()
        check(len(calls) == 2 and "$d.Description = 'Путь сохранения'; $d.SelectedPath = '" in calls[1][3],
              "the folder script gets the description and the current folder")

        # Start: every row ends Ready, the broken one Error.
        p.click(START)
        img = wait_idle(p, idle_bar)
        img = p.settle()
        p.shot(os.path.join(s.shots, "run1_done.png"))
        want = ["ready"] * len(standard) + ["error"]
        check(rows_shown(img, LIGHT, len(want)) == want, "every row reads Ready, the broken one Error")
        s.mp4_check([(c["name"].rsplit(".", 1)[0] + ".mp4", c) for c in standard])
        check("broken.avi: unknown input format" in p.log_text(), "the failure is logged")

        # The failed row, selected, keeps its name and shows its error text
        # on a line of its own under it, in the Error colour.
        p.click((300, row_y(len(standard))))
        img = p.settle()
        p.shot(os.path.join(s.shots, "failed_row_selected.png"))
        y = row_y(len(standard))
        check(img.count(LIGHT_TEXT, 30, y - 9, 300, y + 9) >= 20
              and img.count(LIGHT["error"], 30, y - 9, 300, y + 9, tolerance=30) == 0,
              "the selected failed row keeps its name in the text colour")
        check(img.count(LIGHT["error"], 30, y + 17, 300, y + 40, tolerance=30) >= 20,
              "the error text stands under the name in the Error colour")

        # Minimise during a batch of six: it finishes while minimised.
        p.click(CLEAR)
        s.reply([winpath(os.path.join(s.inputs, c["name"])) for c in long])
        p.click(ADD)
        wait_for("six long recordings are listed",
                 lambda: rows_shown(p.shot(), LIGHT, 6) == ["waiting"] * 6)
        p.click(START, MINIMISE)
        wait_for("the window is minimised", lambda: s.window_state("query") == "minimized", timeout=5)
        # Their names are taken by nothing yet: the plain names.
        outs = [os.path.join(s.out, c["name"].rsplit(".", 1)[0] + ".mp4") for c in long]
        wait_for("all six MP4 files are written while minimised",
                 lambda: all(os.path.exists(o) for o in outs) and not any(
                     f.endswith(".tmp") or f.startswith(".") for f in os.listdir(s.out)), timeout=30)
        check(s.window_state("query") == "minimized", "the window stayed minimised")
        check(s.window_state("restore") == "normal", "the window is restored")
        img = wait_idle(p, idle_bar)
        img = p.settle()
        p.shot(os.path.join(s.shots, "minimised_batch_done.png"))
        check(rows_shown(img, LIGHT, 6) == ["ready"] * 6, "all six rows read Ready")
        s.mp4_check([(os.path.basename(o), c) for o, c in zip(outs, long)])

        # Stop during a file: its row ends Ready, the others stay Waiting; a
        # second run writes beside the first outputs, never over them. Each
        # file takes about a tenth of a second: Stop follows Start closely.
        p.click(CLEAR)
        s.reply([winpath(os.path.join(s.inputs, c["name"])) for c in long])
        p.click(ADD)
        wait_for("six recordings are listed again", lambda: rows_shown(p.shot(), LIGHT, 6) == ["waiting"] * 6)
        before = {f: os.path.getmtime(os.path.join(s.out, f)) for f in os.listdir(s.out)}
        p.click(START, 0.04, START)
        img = wait_idle(p, idle_bar)
        img = p.settle()
        p.shot(os.path.join(s.shots, "stopped.png"))
        # Stop lands during one of the files (the gap between two is a few
        # instructions wide): that file reads Ready, no row is left
        # converting, and the files after it wait.
        states = rows_shown(img, LIGHT, 6)
        done = states.count("ready")
        check(1 <= done < 6 and states == ["ready"] * done + ["waiting"] * (6 - done),
              "the stopped file reads Ready, the rest Waiting (%s)" % states)
        stem = lambda c: c["name"].rsplit(".", 1)[0]
        written = [stem(c) + " (1).mp4" for c in long[:done]]
        check(all(os.path.exists(os.path.join(s.out, f)) for f in written),
              "the stopped file's MP4 is written beside the first run's: " + written[-1])
        check(not os.path.exists(os.path.join(s.out, stem(long[done]) + " (1).mp4")),
              "no further file was converted")
        check(all(os.path.getmtime(os.path.join(s.out, f)) == t for f, t in before.items()),
              "no earlier output was written over")
        s.mp4_check(list(zip(written, long)))
        stopped = states

        # Language and theme from the menu; both written at once.
        p.click(MENU, MENU_EN)
        p.click(MENU, MENU_DARK, SCRIM)
        img = p.settle()
        p.shot(os.path.join(s.shots, "english_dark.png"))
        cfg = s.config()
        check(cfg == "[kdconverter]\nlang=en\ndark=true\naspect=\nfilter_g711=false\noutput_dir=%s\n"
              % winpath(s.out), "config.ini holds English, dark and the folder")
        check(rows_shown(img, DARK, 6) == stopped, "the rows in the dark palette")

        # Close with the window button during a run: status 0 at once.
        p.click(START)
        p.click(CLOSE)
        check(p.wait_exit() == 0, "closing during a run ends the program with status 0")
    finally:
        p.kill()

    # A restart restores language and theme.
    p = s.start("run2")
    try:
        s.golden(p, "main_empty_en_dark")
        p.click(CLOSE)
        check(p.wait_exit() == 0, "the window button ends the program with status 0")
    finally:
        p.kill()


def drop_scenario(s):
    rec = next(c for c in s.cases if c["name"].startswith("xmeye-h264"))
    # A name with blanks and Cyrillic letters, as a file manager drops it.
    dropped = os.path.join(s.inputs, "запись с камеры 1.h264")
    shutil.copy(os.path.join(s.inputs, rec["name"]), dropped)
    with open(os.path.join(s.app, "config.ini"), "w", encoding="utf-8") as f:
        f.write("[kdconverter]\noutput_dir=%s\n" % winpath(s.out))
    p = s.start("drop")
    try:
        idle = p.settle()
        idle_bar = idle.crop(0, 0, 120, 48)
        drop = lambda: subprocess.run([sys.executable, s.args.drop, "--window", p.window, dropped],
                                      capture_output=True, text=True)
        # While a dialog is open (the stand-in waits until let go, then
        # cancels) the window refuses drops.
        s.reply([])
        open(s.ps_hold, "w").close()
        p.click(ADD)
        wait_for("the dialog is open", lambda: len(s.ps_calls()) == 1, timeout=15)
        r = drop()
        check(r.returncode == 2, "a drop while the dialog is open is refused (status %d)" % r.returncode)
        os.remove(s.ps_hold)

        # Refused until the dialog's end turns dropping on again.
        refusals = []

        def taken():
            r = drop()
            refusals.append("status %d: %s" % (r.returncode, r.stderr.strip()))
            return r.returncode == 0

        try:
            wait_for("the window takes the drop once the dialog has ended", taken, timeout=15, step=0.3)
        except Failed as failure:
            raise Failed("%s (last drop: %s)" % (failure, refusals[-1]))
        shown = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Выберите файлы для конвертации$"],
                               capture_output=True, text=True).stdout.split()
        check(not shown, "a cancel in PowerShell's dialog opens no other dialog")
        wait_for("the dropped file is listed", lambda: rows_shown(p.shot(), LIGHT, 1) == ["waiting"],
                 timeout=10)
        check("DndEvent: [%s]" % winpath(dropped) in p.log_text(), "the drop is logged under KDDEBUG")
        p.click(START)
        img = wait_idle(p, idle_bar)
        img = p.settle()
        p.shot(os.path.join(s.shots, "dropped_done.png"))
        check(rows_shown(img, LIGHT, 1) == ["ready"], "the dropped recording reads Ready")
        s.mp4_check([("запись с камеры 1.mp4", rec)])
        p.click(CLOSE)
        check(p.wait_exit() == 0, "the window button ends the program with status 0")
    finally:
        p.kill()


def open_dialog_finder():
    return lambda: subprocess.run(["xdotool", "search", "--name", "^Выберите файлы для конвертации$"],
                                  capture_output=True, text=True).stdout.split()


def failing_powershell(s):
    """A powershell.exe that fails counts as missing: the system's own open
    dialog shows at once, and later dialogs of the run go there without it."""
    s.reply([])
    s.env["KD_PS_STATUS"] = "1"
    p = s.start("failing")
    try:
        p.settle()
        find = open_dialog_finder()
        for turn in ("the first", "the next"):
            p.click(ADD)
            dialog = wait_for("%s Add files shows the system's open dialog" % turn, find, timeout=15)[0]
            check(len(s.ps_calls()) == 1, "PowerShell was run once, for the first dialog (%d runs)"
                  % len(s.ps_calls()))
            # The Cancel button, below Open.
            act_until("the dialog closes",
                      lambda attempt: subprocess.run(["xdotool", "sleep", "0.5", "mousemove", "--window", dialog,
                                                      "505", "383", "click", "1"], check=True),
                      lambda: not find())
        check("PowerShell counts as missing: " in p.log_text() and "ended with status 1" in p.log_text(),
              "KDDEBUG logs why PowerShell counts as missing")
        check(row_state(p.settle(), 0, LIGHT) is None, "a cancel adds nothing")
        p.click(CLOSE)
        check(p.wait_exit() == 0, "the window button ends the program with status 0")
    finally:
        p.kill()
        del s.env["KD_PS_STATUS"]


def fallback_scenario(s):
    """Without any powershell.exe the system's own open dialog stands in,
    with the same filters and results."""
    failing_powershell(s)
    os.remove(s.standin_path())
    with open(os.path.join(s.app, "config.ini"), "w", encoding="utf-8") as f:
        f.write("[kdconverter]\noutput_dir=%s\n" % winpath(s.out))
    p = s.start("fallback", cwd=s.inputs)
    try:
        p.settle()
        # The dialog opens in the working folder: the recordings' folder.
        p.click(ADD)
        find = open_dialog_finder()
        dialog = wait_for("the system's open dialog shows with the title", find, timeout=15)[0]
        # No window manager: the name field and the Open button by their
        # places in the dialog. Two files of one folder, as a multiple choice.
        # On a loaded machine the dialog can show before its controls take
        # input: the name field's text is then replaced and Open pressed again.
        def choose_two(attempt):
            subprocess.run(["xdotool", "sleep", "0.5", "mousemove", "--window", dialog, "310", "349", "click", "1",
                            "sleep", "0.2", "key", "End", "key", "shift+Home", "type", "--delay", "5",
                            '"bv-h264.rkd" "tdst-alaw.avi"'], check=True)
            subprocess.run(["xdotool", "sleep", "0.3", "mousemove", "--window", dialog, "505", "350", "click", "1"],
                           check=True)

        act_until("the dialog closes", choose_two, lambda: not find())
        wait_for("both files are listed", lambda: rows_shown(p.shot(), LIGHT, 2) == ["waiting"] * 2, timeout=10)
        p.shot(os.path.join(s.shots, "fallback_added.png"))
        p.click(CLOSE)
        check(p.wait_exit() == 0, "the window button ends the program with status 0")
    finally:
        p.kill()
        s.install_standin()


def stock_scenario(s):
    """In a prefix as wineboot makes it, Wine's own powershell.exe runs no
    script: Add files and the save path open the system's own dialogs, and a
    path typed into them is taken."""
    try:
        with open(s.standin_path(), "rb") as f:
            check(b"Wine builtin DLL" in f.read(256), "the prefix has Wine's own powershell.exe")
        r = subprocess.run(["wine", s.standin_path(), "-NoProfile", "-Command", "'printed'"], env=s.env,
                           capture_output=True)
        check(r.returncode == 0 and r.stdout == b"", "Wine's powershell.exe ends with status 0 and prints nothing")
        picked = os.path.join(s.work, "picked")
        saved = os.path.join(s.out, "saved")
        os.makedirs(picked)
        os.makedirs(saved)
        for name in ("bv-h264.rkd", "tdst-alaw.avi"):
            shutil.copy(os.path.join(s.inputs, name), picked)
        with open(os.path.join(s.app, "config.ini"), "w", encoding="utf-8") as f:
            f.write("[kdconverter]\noutput_dir=%s\n" % winpath(s.out))
        p = s.start("stock", cwd=s.app)
        try:
            stock_dialogs(s, p, picked, saved)
        finally:
            p.kill()
    finally:
        subprocess.run(["wineserver", "-k"], env=s.env, capture_output=True)


def stock_dialogs(s, p, picked, saved):
    p.settle()

    def visible(title):
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % title],
                             capture_output=True, text=True)
        return out.stdout.split()

    def open_dialog(title, *points):
        # Wine's dialog call returns a while (some 2 s) after its window has
        # gone: a click before then finds a dialog still open and does
        # nothing, so the click is made again. A click while the dialog
        # opens does nothing either.
        cmd = ["xdotool"]
        for x, y in points:
            cmd += ["mousemove", "--window", p.window, str(x), str(y), "sleep", "0.5", "click", "1", "sleep", "0.5"]
        return act_until("the system's dialog %s shows" % title, lambda attempt: subprocess.run(cmd, check=True),
                         lambda: visible(title), last_timeout=20)[0]

    def type_path(title, dialog, field, text, shot):
        # Controls may take input a little after the dialog shows: the field
        # is then filled again and Enter pressed again.
        def fill_and_enter(attempt):
            subprocess.run(["xdotool", "sleep", "0.5", "mousemove", "--window", dialog, str(field[0]), str(field[1]),
                            "click", "1", "sleep", "0.2", "key", "End", "key", "shift+Home", "type", "--delay", "5",
                            text], check=True)
            if attempt == 0:
                subprocess.run(["import", "-window", "root", os.path.join(s.shots, shot)], check=True)
            subprocess.run(["xdotool", "key", "Return"], check=True)

        act_until("the dialog takes the typed path", fill_and_enter, lambda: not visible(title), last_timeout=20)

    # The first dialog finds that PowerShell runs no script and opens the
    # system's own; a full path typed into its name field adds a row.
    files_title = "Выберите файлы для конвертации"
    dialog = open_dialog(files_title, ADD)
    type_path(files_title, dialog, (310, 349), winpath(os.path.join(picked, "bv-h264.rkd")), "stock_files_dialog.png")
    wait_for("the typed file is listed", lambda: rows_shown(p.shot(), LIGHT, 2) == ["waiting", None], timeout=10)

    # The next one opens in the folder of that file: a bare name is found there.
    dialog = open_dialog(files_title, ADD)
    type_path(files_title, dialog, (310, 349), "tdst-alaw.avi", "stock_files_dialog_again.png")
    wait_for("the second file, named within its folder, is listed",
             lambda: rows_shown(p.shot(), LIGHT, 2) == ["waiting"] * 2, timeout=10)
    p.shot(os.path.join(s.shots, "stock_added.png"))

    # The save path: the system's folder dialog opens in the output folder,
    # where a bare folder name is found; the menu then shows the new folder.
    def open_menu():
        subprocess.run(["xdotool", "mousemove", "--window", p.window, str(MENU[0]), str(MENU[1]), "sleep", "0.5",
                        "click", "1"], check=True)
        wait_for("the menu opens", lambda: p.shot().at(*SCRIM) != WHITE, timeout=10)
        return p.settle()

    before = open_menu().crop(420, 410, 760, 445)
    dialog = open_dialog("Путь сохранения", MENU_STORAGE)
    type_path("Путь сохранения", dialog, (452, 516), "saved", "stock_folder_dialog.png")
    wait_for("the typed folder is written to config.ini",
             lambda: s.config() and ("output_dir=" + winpath(saved) + "\n") in s.config(), timeout=10)
    img = open_menu()
    p.shot(os.path.join(s.shots, "stock_menu_new_folder.png"))
    check(img.crop(420, 410, 760, 445) != before, "the menu's save-path row shows the new folder")
    p.click(SCRIM)
    p.click(CLOSE)
    check(p.wait_exit() == 0, "the window button ends the program with status 0")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scenario", choices=["main", "drop", "fallback", "stock"], default="main")
    for name in ["exe", "standin", "recordings", "window-state", "library-dir", "media", "goldens",
                 "check-mp4", "drop", "work"]:
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()
    args.work = os.path.join(args.work, args.scenario)
    try:
        require_display_and_wine()
        s = Scenario(args)
        scenarios = {"main": main_scenario, "drop": drop_scenario, "fallback": fallback_scenario,
                     "stock": stock_scenario}
        scenarios[args.scenario](s)
    except Failed as e:
        print("FAIL:", e, flush=True)
        return 1
    print("screenshots in", os.path.join(args.work, "shots"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
