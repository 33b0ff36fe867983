#!/usr/bin/python3
"""Clicks on the real kdconverter.exe under Wine, on the X display, as a user
makes them: the first click after the window shows, and long runs of clicks
whose every one must act, at 96 and at 144 dpi. Also the 144-dpi window
itself: its size and scale, and its first frame against the golden image.

usage: click_test.py --part starts|clicks|dpi144 [--wm] --exe EXE --goldens DIR --work DIR

Fails, never skips, without a display or Wine. The 144-dpi parts run in a
prefix of their own, made from the test prefix, with the display's DPI set
to 144 in its registry.

With --wm the part runs as on a desktop: on an X server of its own with
openbox managing the window (a frame around it, click-to-focus), in a
prefix of its own whose Wine desktop lives on that server.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import time

from Xlib import X, display, error
from Xlib.ext import xtest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wine_app_test import (  # noqa: E402
    AWAY, CLOSE, MENU, MENU_EN, MENU_RU, SCRIM, TITLE, WHITE, Failed, Program, check, read_png,
    require_display_and_wine, wait_for)

LANG_PROBE = (0, 0, 380, 48)  # the toolbar's left half: the language's texts


class Screen:
    """Reads pixels of one X window and sends pointer input, in-process:
    fast enough to watch every click take effect."""

    def __init__(self):
        self.d = display.Display()

    def windows(self):
        """Every window, also those a window manager has put in its frames."""
        found, todo = [], [self.d.screen().root]
        while todo:
            try:
                children = todo.pop().query_tree().children
            except Exception:
                continue
            found += children
            todo += children
        return found

    def find(self, width, height):
        for w in self.windows():
            try:
                if w.get_wm_name() != TITLE:
                    continue
                attrs, geo = w.get_attributes(), w.get_geometry()
            except Exception:
                continue
            if attrs.map_state == X.IsViewable and (geo.width, geo.height) == (width, height):
                return w
        return None

    def size_of_any(self):
        for w in self.windows():
            try:
                if w.get_wm_name() == TITLE and w.get_attributes().map_state == X.IsViewable:
                    geo = w.get_geometry()
                    return geo.width, geo.height
            except Exception:
                continue
        return None

    @staticmethod
    def rgb(win, x, y, w=1, h=1):
        """RGB triples of a rectangle, row by row."""
        img = win.get_image(x, y, w, h, X.ZPixmap, 0xFFFFFFFF)
        data = img.data
        return [(data[i + 2], data[i + 1], data[i]) for i in range(0, len(data), 4)]

    def at(self, win, x, y):
        return self.rgb(win, x, y)[0]

    def move(self, win, x, y):
        pos = win.translate_coords(self.d.screen().root, 0, 0)
        xtest.fake_input(self.d, X.MotionNotify, x=-pos.x + x, y=-pos.y + y)
        self.d.sync()

    def button(self, down):
        xtest.fake_input(self.d, X.ButtonPress if down else X.ButtonRelease, 1)
        self.d.sync()


class Prefix:
    """The test prefix, or a copy of it at another DPI with a persistent
    wineserver of its own."""

    def __init__(self, base_env, work, dpi, own):
        self.env = dict(base_env)
        self.env["LANG"] = base_env.get("LANG") if "UTF-8" in base_env.get("LANG", "") else "C.UTF-8"
        self.env.pop("KDDEBUG", None)
        # Wine's own errors too: a program it leaves without a display driver
        # (its desktop ending as the program starts) ends with status 1, and
        # with every channel off Wine says why nowhere.
        self.env["WINEDEBUG"] = "-all,err+all"
        self.own = own or dpi != 96
        if not self.own:
            return
        path = os.path.join(work, "prefix%d" % dpi)
        shutil.rmtree(path, ignore_errors=True)
        # Hard links make the copy cheap; the registry, which differs, is
        # copied for real (the server replaces its files when it saves).
        base = base_env["WINEPREFIX"]
        subprocess.run(["cp", "-al", base, path], check=True)
        for name in ("system.reg", "user.reg", "userdef.reg"):
            if os.path.exists(os.path.join(path, name)):
                os.remove(os.path.join(path, name))
                shutil.copy2(os.path.join(base, name), os.path.join(path, name))
        self.env["WINEPREFIX"] = path
        # Started programs must not inherit the pipes of this script.
        quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, **quiet)
        subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                        "/d", str(dpi), "/f"], env=self.env, check=True, **quiet)

    def close(self):
        if self.own:
            subprocess.run(["wineserver", "-k"], env=self.env)


class Run:
    def __init__(self, args, dpi):
        self.args, self.dpi = args, dpi
        self.scale = dpi / 96
        self.size = (round(760 * self.scale), round(520 * self.scale))
        self.work = os.path.join(args.work, "dpi%d" % dpi)
        shutil.rmtree(self.work, ignore_errors=True)
        self.app = os.path.join(self.work, "app")
        os.makedirs(self.app)
        shutil.copy(args.exe, os.path.join(self.app, "kdconverter.exe"))
        self.prefix = Prefix(os.environ, self.work, dpi, own=args.wm)
        self.screen = Screen()
        self.starts = 0

    def px(self, point):
        return tuple(int(v * self.scale + 0.5) for v in point)

    def start(self, debug=False):
        # Each start reads a fresh config: Russian, light palette.
        config = os.path.join(self.app, "config.ini")
        if os.path.exists(config):
            os.remove(config)
        env = dict(self.prefix.env)
        if debug:
            env["KDDEBUG"] = "1"
        self.starts += 1
        return Program(self.app, env, os.path.join(self.work, "run%d.log" % self.starts), cwd=self.app,
                       exit_timeout=20)

    def first_frame(self, p, timeout=30):
        """The window once it shows its first frame: mapped at its size and
        the toolbar drawn."""
        start_px = self.px((8, 24))

        def shown():
            p.alive()
            win = self.screen.find(*self.size)
            if win is None:
                return None
            try:
                return win if self.screen.at(win, *start_px) != WHITE else None
            except Exception:
                return None

        try:
            win = wait_for("the window shows its first frame at %dx%d" % self.size, shown, timeout=timeout, step=0.01)
        except Failed:
            p.alive()  # a program that ended says so, with its status
            raise Failed("no first frame at %dx%d (a window of %s shows)" % (self.size + (self.screen.size_of_any(),)))
        p.window = str(win.id)
        return win

    def click(self, win, point, rng):
        """A click as a hand makes it, or as a script does: move, a rest,
        press, hold, release, and away again; each pause is none at all
        half of the time.

        Under a window manager the hold and the rest before moving away are
        a hand's: at least 30 ms. Its click-to-focus grab freezes the pointer
        from the press until it hands the press on, and the X server reports
        a release made in those milliseconds where the pointer is once they
        end: released and moved away at once, a script's click reads as a
        drag off the button, in any X program."""
        least = 0.03 if self.args.wm else 0
        pause = lambda longest: time.sleep(least + rng.choice([0, rng.uniform(0, longest)]))
        self.screen.move(win, *self.px(point))
        pause(0.03)
        self.screen.button(True)
        pause(0.09)
        self.screen.button(False)
        if rng.random() < 0.5:
            time.sleep(least)
            try:
                self.screen.move(win, *self.px(AWAY))
            except error.BadWindow:
                pass  # the click closed the window

    def close(self):
        self.prefix.close()


def starts_part(args):
    """Fresh starts, each closed with the window button at its first frame."""
    r = Run(args, 96)
    rng = random.Random(7)
    try:
        for i in range(args.starts):
            p = r.start()
            try:
                win = r.first_frame(p)
                r.click(win, CLOSE, rng)
                status = p.wait_exit()
                if status != 0:
                    raise Failed("start %d: the program ended with status %d" % (i + 1, status))
            except Failed as e:
                raise Failed("start %d: %s (%s)" % (i + 1, e, p.failure_text()))
            finally:
                p.kill()
    finally:
        r.close()


def clicks_part(args, dpi):
    """Clicks alternating between the menu button and the menu's language
    rows: every one must show its effect before the next."""
    r = Run(args, dpi)
    rng = random.Random(dpi)
    p = r.start()
    try:
        win = r.first_frame(p)
        scrim = r.px(SCRIM)
        x0, y0, x1, y1 = LANG_PROBE
        probe = lambda: r.screen.rgb(win, *r.px((x0, y0)), *r.px((x1 - x0, y1 - y0)))
        time.sleep(0.5)
        bars = {"ru": probe(), "en": None}
        menu_open = lambda: r.screen.at(win, *scrim) != WHITE
        lang = "ru"
        for n in range(args.clicks):
            if n % 2 == 0:
                r.click(win, MENU, rng)
                want = lambda: menu_open()
                what = "click %d (menu button) opens the menu" % (n + 1)
            else:
                lang = "en" if lang == "ru" else "ru"
                r.click(win, MENU_EN if lang == "en" else MENU_RU, rng)
                target = lang

                def want():
                    if menu_open():
                        return False
                    bar = probe()
                    if bars[target] is None:
                        # The first English bar: any bar unlike the Russian one.
                        if bar == bars["ru"]:
                            return False
                        bars[target] = bar
                    return bar == bars[target]

                what = "click %d (language row) switches to %s" % (n + 1, lang)
            end = time.monotonic() + 10
            while not want():
                p.alive()
                if time.monotonic() > end:
                    subprocess.run(["import", "-window", str(win.id), os.path.join(r.work, "lost.png")])
                    raise Failed("lost: %s (screen in %s)" % (what, os.path.join(r.work, "lost.png")))
                time.sleep(0.005)
        r.click(win, CLOSE, rng)
        check(p.wait_exit() == 0, "the close button ends the program with status 0")
    finally:
        p.kill()
        r.close()


def dpi144_part(args):
    """The window at 144 dpi: scale 1.5, 1140 x 780 pixels, the golden frame."""
    r = Run(args, 144)
    p = r.start(debug=True)
    try:
        win = r.first_frame(p)
        img = p.settle()
        p.shot(os.path.join(r.work, "main_144.png"))
        want = read_png(os.path.join(args.goldens, "main_empty_ru_light_144.png"))
        check((img.width, img.height) == (want.width, want.height), "the screenshot has the golden's size")
        worst = max(abs(a - b) for a, b in zip(img.pixels, want.pixels))
        check(worst <= 2, "the screen matches the golden frame at 144 dpi (largest difference %d)" % worst)
        frames = [line for line in p.log_text().splitlines() if re.search(r"\bframe \d+x\d+ ", line)]
        check(frames and all(" scale 1.5 " in f and " 1140x780 " in f for f in frames),
              "every frame is drawn at scale 1.5 over 1140x780 pixels (%s)" % (frames[:1],))
        r.click(win, CLOSE, random.Random(1))
        check(p.wait_exit() == 0, "the close button ends the program with status 0")
    finally:
        p.kill()
        r.close()


class Desktop:
    """An X server of this run's own with openbox managing its windows;
    DISPLAY names it while the desktop stands."""

    def __init__(self, work):
        for tool in ("Xvfb", "openbox"):
            if not shutil.which(tool):
                raise Failed("%s is not installed" % tool)
        os.makedirs(work, exist_ok=True)
        self.procs = []
        read_end, write_end = os.pipe()
        # The server picks a free display number and writes it once it takes connections.
        self.procs.append(subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        if not number:
            self.close()
            raise Failed("Xvfb did not start")
        self.saved = os.environ.get("DISPLAY")
        os.environ["DISPLAY"] = ":" + number
        try:
            with open(os.path.join(work, "openbox.log"), "wb") as log:
                self.procs.append(subprocess.Popen(["openbox", "--sm-disable"], stdout=log, stderr=log))
            d = display.Display()
            check_atom = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
            wait_for("openbox manages the display",
                     lambda: d.screen().root.get_full_property(check_atom, X.AnyPropertyType), timeout=30)
            d.close()
        except BaseException:
            self.close()
            raise

    def close(self):
        for p in reversed(self.procs):
            p.kill()
            p.wait()
        if getattr(self, "saved", None) is None:
            os.environ.pop("DISPLAY", None)
        else:
            os.environ["DISPLAY"] = self.saved


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--part", choices=["starts", "clicks", "dpi144"], required=True)
    ap.add_argument("--dpi", type=int, default=96)
    ap.add_argument("--starts", type=int, default=30)
    ap.add_argument("--clicks", type=int, default=200)
    ap.add_argument("--wm", action="store_true", help="on a desktop of its own with openbox")
    for name in ["exe", "goldens", "work"]:
        ap.add_argument("--" + name, required=True)
    args = ap.parse_args()
    args.work = os.path.join(args.work, args.part)
    desktop = None
    try:
        if args.wm:
            desktop = Desktop(args.work)
        require_display_and_wine()
        {"starts": starts_part, "clicks": lambda a: clicks_part(a, a.dpi), "dpi144": dpi144_part}[args.part](args)
    except Failed as e:
        print("FAIL:", e, flush=True)
        return 1
    finally:
        if desktop:
            desktop.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
