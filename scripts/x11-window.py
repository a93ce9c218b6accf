#!/usr/bin/env python3
"""Drives a program's window on an X display (Xvfb) as a user would, for install checks.

  x11-window.py wait TITLE          waits (up to 60 s) until a window whose title starts with
                                    TITLE is shown
  x11-window.py click TITLE X UP    clicks the point X pixels right of the window's left edge
                                    and UP pixels above its bottom edge (below the menu bar,
                                    whose height depends on the font)
  x11-window.py close TITLE         asks the window to close, as its title bar's close box does
"""
import sys
import time

from Xlib import X, display, protocol
from Xlib.ext import xtest

WAIT_SECONDS = 60


def title_of(d, window):
    name = window.get_full_property(d.intern_atom("_NET_WM_NAME"), d.intern_atom("UTF8_STRING"))
    return name.value.decode("utf-8", "replace") if name else (window.get_wm_name() or "")


def shown_windows(d, window):
    for child in window.query_tree().children:
        if child.get_attributes().map_state == X.IsViewable:
            yield child
        yield from shown_windows(d, child)


def find(d, title):
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        for window in shown_windows(d, d.screen().root):
            if title_of(d, window).startswith(title):
                return window
        time.sleep(0.1)
    sys.exit(f"x11-window.py: no window titled {title!r} within {WAIT_SECONDS} s")


def click(d, window, x, up):
    height = window.get_geometry().height
    origin = window.translate_coords(d.screen().root, 0, 0)
    # translate_coords gives the root's origin in the window's coordinates.
    xtest.fake_input(d, X.MotionNotify, x=x - origin.x, y=height - up - origin.y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)


def close(d, window):
    protocols = d.intern_atom("WM_PROTOCOLS")
    message = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [d.intern_atom("WM_DELETE_WINDOW"),
                                                         X.CurrentTime, 0, 0, 0]))
    window.send_event(message)


def main(args):
    if len(args) < 2 or args[0] not in ("wait", "click", "close"):
        sys.exit(__doc__)
    d = display.Display()
    window = find(d, args[1])
    if args[0] == "click":
        click(d, window, int(args[2]), int(args[3]))
    elif args[0] == "close":
        close(d, window)
    d.sync()


if __name__ == "__main__":
    main(sys.argv[1:])
