#!/usr/bin/python3
"""Drops files on an X window the way a Linux file manager does: over the X
drag-and-drop protocol (XDND), offering the paths as a text/uri-list.

usage: xdnd_drop.py --window ID [--x X --y Y] [--timeout S] PATH...

X and Y are the drop point inside the window (its centre by default).
Exit status: 0 the target took and finished the drop, 2 it refused the drop,
1 any other failure (no display, no drop-aware window, no answer in time).
"""

import argparse
import os
import select
import sys
import time
import urllib.parse

from Xlib import X, Xatom, display, error
from Xlib.protocol import event

XDND_VERSION = 5
URI_LIST = "text/uri-list"


class DropFailed(Exception):
    pass


def uri_list(paths):
    """file:// URIs of absolute paths, percent-encoded UTF-8, CR LF after each."""
    lines = []
    for path in paths:
        absolute = os.path.abspath(path)
        lines.append("file://" + urllib.parse.quote(absolute.encode("utf-8"), safe="/"))
    return "".join(line + "\r\n" for line in lines).encode("ascii")


class Source:
    def __init__(self, dpy, window_id, paths):
        self.dpy = dpy
        self.root = dpy.screen().root
        self.data = uri_list(paths)
        self.atom = {name: dpy.intern_atom(name) for name in (
            "XdndAware", "XdndProxy", "XdndSelection", "XdndEnter", "XdndPosition",
            "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished", "XdndActionCopy",
            "XdndTypeList", "TARGETS", URI_LIST)}
        self.window = dpy.create_resource_object("window", window_id)
        self.source = self.root.create_window(-10, -10, 1, 1, 0, 0, X.InputOnly, X.CopyFromParent)
        self.source.change_property(self.atom["XdndTypeList"], Xatom.ATOM, 32,
                                    [self.atom[URI_LIST]])
        self.source.set_selection_owner(self.atom["XdndSelection"], X.CurrentTime)
        self.target, self.version = self.find_aware(self.window)
        # Messages go to the proxy when the target names one; their window field stays the target.
        self.deliver_to = self.proxy_of(self.target) or self.target

    def property(self, window, name, kind):
        try:
            prop = window.get_full_property(self.atom[name], kind)
        except error.XError:
            return None
        return prop.value if prop is not None and len(prop.value) else None

    def proxy_of(self, window):
        value = self.property(window, "XdndProxy", Xatom.WINDOW)
        return self.dpy.create_resource_object("window", value[0]) if value is not None else None

    def find_aware(self, start):
        """The window itself, an ancestor or a descendant that carries XdndAware."""
        chain = []
        walker = start
        while walker is not None and walker.id != self.root.id:
            chain.append(walker)
            try:
                walker = walker.query_tree().parent
            except error.XError:
                break
        queue = [start]
        while queue:
            try:
                children = queue.pop(0).query_tree().children
            except error.XError:
                continue
            chain.extend(children)
            queue.extend(children)
        for candidate in chain:
            value = self.property(candidate, "XdndAware", Xatom.ATOM)
            if value is not None:
                return candidate, min(int(value[0]), XDND_VERSION)
        raise DropFailed("no XdndAware window at or around 0x%x" % start.id)

    def root_point(self, x, y):
        geometry = self.window.get_geometry()
        if x is None:
            x = geometry.width // 2
        if y is None:
            y = geometry.height // 2
        moved = self.window.translate_coords(self.root, x, y)
        return moved.x, moved.y

    def send(self, name, data):
        words = list(data) + [0] * (5 - len(data))
        message = event.ClientMessage(window=self.target, client_type=self.atom[name],
                                      data=(32, words))
        self.deliver_to.send_event(message, event_mask=0)
        self.dpy.flush()

    def answer_selection(self, request):
        prop = request.property if request.property != X.NONE else request.target
        if request.selection != self.atom["XdndSelection"]:
            prop = X.NONE
        elif request.target == self.atom[URI_LIST]:
            request.requestor.change_property(prop, self.atom[URI_LIST], 8, self.data)
        elif request.target == self.atom["TARGETS"]:
            request.requestor.change_property(prop, Xatom.ATOM, 32,
                                              [self.atom["TARGETS"], self.atom[URI_LIST]])
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify, event_mask=0)
        self.dpy.flush()

    def wait_for(self, name, deadline):
        """Serves selection requests until the target sends the named message."""
        while True:
            while self.dpy.pending_events():
                ev = self.dpy.next_event()
                if ev.type == X.SelectionRequest:
                    self.answer_selection(ev)
                elif ev.type == X.ClientMessage and ev.client_type == self.atom[name]:
                    return ev.data[1]
            left = deadline - time.monotonic()
            if left <= 0:
                raise DropFailed("no %s from the target in time" % name)
            select.select([self.dpy.fileno()], [], [], left)

    def drop(self, x, y, timeout):
        deadline = time.monotonic() + timeout
        sid = self.source.id
        self.send("XdndEnter", [sid, self.version << 24, self.atom[URI_LIST]])
        root_x, root_y = self.root_point(x, y)
        self.send("XdndPosition", [sid, 0, (root_x << 16) | root_y, X.CurrentTime,
                                   self.atom["XdndActionCopy"]])
        status = self.wait_for("XdndStatus", deadline)
        if not status[1] & 1:
            self.send("XdndLeave", [sid])
            return 2
        self.send("XdndDrop", [sid, 0, X.CurrentTime])
        finished = self.wait_for("XdndFinished", deadline)
        # Before version 5 the finish carries no verdict: a finish is a success.
        if self.version >= 5 and not finished[1] & 1:
            return 2
        return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--window", required=True, type=lambda text: int(text, 0))
    parser.add_argument("--x", type=int)
    parser.add_argument("--y", type=int)
    parser.add_argument("--timeout", type=float, default=5.0)
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    try:
        dpy = display.Display()
    except Exception as failure:  # the library raises several kinds for a missing display
        print("xdnd_drop: cannot open the display: %s" % failure, file=sys.stderr)
        return 1
    try:
        return Source(dpy, args.window, args.paths).drop(args.x, args.y, args.timeout)
    except (DropFailed, error.XError) as failure:
        print("xdnd_drop: %s" % failure, file=sys.stderr)
        return 1
    finally:
        dpy.close()


if __name__ == "__main__":
    sys.exit(main())
