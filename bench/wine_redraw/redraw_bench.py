#!/usr/bin/python3
"""CPU per redraw of the real kdconverter.exe under Wine on the X display,
while the pointer moves over a list of files, at 96 and 144 dpi.

usage: redraw_bench.py --exe EXE --support tests/wine_app --drop tests/tools/xdnd_drop.py
                       --work DIR [--moves N] [--dpi 96,144]

Two runs of pointer moves per DPI: across the rows of the list (no row shows
hover, so these moves should draw nothing) and between a toolbar button and
the list (each move changes the button's hover tint, so each draws). The CPU
time comes from /proc: the program's own threads, Wine's Direct3D command
thread (wined3d_cs), Mesa's llvmpipe threads, and the prefix's wineserver;
frames are counted from the program's frame log (KDDEBUG), which also gives
the program's own rasterising and upload times. A second round runs with
Wine's Direct3D command thread off (WINE_D3D_CONFIG=csmt=0), to show what
presenting costs without that thread's spinning.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time

TICK = os.sysconf("SC_CLK_TCK")


def thread_times(pid):
    """CPU seconds by thread id: (name, seconds)."""
    out = {}
    for tid in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as f:
                name = f.read().strip()
        except OSError:
            continue
        out[tid] = (name, (int(fields[11]) + int(fields[12])) / TICK)
    return out


def process_time(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def wineserver_pid(prefix):
    st = os.stat(prefix)
    want = "server-%x-%x" % (st.st_dev, st.st_ino)
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % pid) as f:
                if not f.read().startswith("wineserver"):
                    continue
            if os.path.basename(os.readlink("/proc/%s/cwd" % pid)) == want:
                return int(pid)
        except OSError:
            continue
    raise SystemExit("no wineserver runs for the prefix %s" % prefix)


def category(name):
    if name.startswith("wined3d"):
        return "wined3d_cs"
    if name.startswith("llvmpipe"):
        return "llvmpipe"
    return "program"


class Sample:
    def __init__(self, pid, server):
        self.threads = thread_times(pid)
        self.server = process_time(server)

    def minus(self, before):
        split = {"program": 0.0, "wined3d_cs": 0.0, "llvmpipe": 0.0}
        for tid, (name, t) in self.threads.items():
            split[category(name)] += t - before.threads.get(tid, (name, 0.0))[1]
        split["wineserver"] = self.server - before.server
        return split


FRAME = re.compile(r"frame (\d+)x(\d+) scale (\S+) (unchanged|damage \S+ (\d+)x(\d+)) raster (\S+) ms"
                   r"(?: upload (\S+) ms present (\S+) ms)?")


def frames_in(text):
    return [m for m in (FRAME.search(line) for line in text.splitlines()) if m]


def run_dpi(args, dpi, d3d_config):
    from click_test import Prefix, Program, Run, Screen  # noqa: F401
    from wine_app_test import Failed

    class Bench:
        exe = args.exe
        work = os.path.join(args.work, "bench")
        goldens = ""
        wm = False  # the display as given

    r = Run(Bench, dpi)
    label = "%d dpi" % dpi
    if d3d_config:
        # Wine's Direct3D then works on the calling thread: its share counts
        # as the program's.
        r.prefix.env["WINE_D3D_CONFIG"] = d3d_config
        label += ", WINE_D3D_CONFIG=" + d3d_config
    files = os.path.join(r.work, "recordings")
    os.makedirs(files)
    paths = []
    for i in range(12):
        path = os.path.join(files, "camera %02d.h264" % (i + 1))
        with open(path, "wb") as f:
            f.write(bytes(1000 + i))
        paths.append(path)
    p = r.start(debug=True)
    try:
        win = r.first_frame(p)
        drop = subprocess.run([sys.executable, args.drop, "--window", str(win.id)] + paths,
                              capture_output=True, text=True)
        if drop.returncode != 0:
            raise Failed("the drop failed: " + drop.stderr)
        row_y = lambda i: 48 + 30 + 34 * i + 17
        r.screen.move(win, *r.px((300, row_y(11))))
        end = time.monotonic() + 15
        while r.screen.at(win, *r.px((300, row_y(11)))) == (255, 255, 255):
            if time.monotonic() > end:
                raise Failed("the dropped files are not listed")
            time.sleep(0.05)
        time.sleep(1)
        server = wineserver_pid(r.prefix.env["WINEPREFIX"])
        results = []
        for name, points in [
            ("over the rows", [(300, row_y(i % 12)) for i in range(args.moves)]),
            ("button hover", [(152, 24) if i % 2 == 0 else (300, row_y(5)) for i in range(args.moves)]),
        ]:
            time.sleep(0.5)  # the last run's redraws have settled
            log_before = len(frames_in(p.log_text()))
            before = Sample(p.proc.pid, server)
            for x, y in points:
                r.screen.move(win, *r.px((x, y)))
                time.sleep(args.gap)
            time.sleep(0.5)  # wined3d's command thread spins a while after the last frame
            split = Sample(p.proc.pid, server).minus(before)
            frames = frames_in(p.log_text())[log_before:]
            drawn = [f for f in frames if f.group(4) != "unchanged"]
            results.append((name, len(points), frames, drawn, split))
        r.screen.move(win, *r.px((736, 24)))
        r.screen.button(True)
        r.screen.button(False)
        p.wait_exit()
    finally:
        p.kill()
        r.close()
    for name, moves, frames, drawn, split in results:
        total = sum(split.values())
        wine = split["wined3d_cs"] + split["llvmpipe"] + split["wineserver"]
        per = len(drawn) if drawn else moves
        unit = "per presented frame" if drawn else "per move (no frame presented)"
        raster = sum(float(f.group(7)) for f in frames) / max(1, len(frames))
        upload = sum(float(f.group(8)) for f in drawn) / max(1, len(drawn))
        present = sum(float(f.group(9)) for f in drawn) / max(1, len(drawn))
        area = sum(int(f.group(5)) * int(f.group(6)) for f in drawn) / max(1, len(drawn))
        print("%s, %s: %d moves, %d frames laid out, %d presented (%.0f px damaged each)"
              % (label, name, moves, len(frames), len(drawn), area))
        print("  CPU %s: %.1f ms = program %.1f ms + Wine %.1f ms (wined3d_cs %.1f, llvmpipe %.1f, "
              "wineserver %.1f)" % (unit, total * 1000 / per, split["program"] * 1000 / per, wine * 1000 / per,
                                    split["wined3d_cs"] * 1000 / per, split["llvmpipe"] * 1000 / per,
                                    split["wineserver"] * 1000 / per))
        print("  frame log: raster %.2f ms, upload %.2f ms, present call %.2f ms" % (raster, upload, present),
              flush=True)


def main():
    ap = argparse.ArgumentParser()
    for name in ["exe", "support", "drop", "work"]:
        ap.add_argument("--" + name, required=True)
    ap.add_argument("--moves", type=int, default=60)
    ap.add_argument("--gap", type=float, default=0.25, help="seconds between two moves")
    ap.add_argument("--dpi", default="96,144")
    ap.add_argument("--d3d-config", default="csmt=0",
                    help="a second run with this WINE_D3D_CONFIG (none: empty); csmt=0 takes Wine's "
                    "command thread, which spins after every frame, out of the picture")
    args = ap.parse_args()
    if not os.environ.get("DISPLAY") or not os.environ.get("WINEPREFIX"):
        raise SystemExit("needs DISPLAY and WINEPREFIX")
    sys.path.insert(0, os.path.abspath(args.support))
    shutil.rmtree(os.path.join(args.work, "bench"), ignore_errors=True)
    configs = [None] + ([args.d3d_config] if args.d3d_config else [])
    for config in configs:
        for dpi in [int(d) for d in args.dpi.split(",")]:
            run_dpi(args, dpi, config)
    return 0


if __name__ == "__main__":
    sys.exit(main())
