#!/usr/bin/env python3
"""Drives a program's window on an X display (Xvfb) as a user would, for install checks and
the guide's screenshots.

  x11-window.py wait TITLE          waits (up to 60 s) until a window whose title starts with
                                    TITLE is shown
  x11-window.py click TITLE X UP    clicks the point X pixels right of the window's left edge
                                    and UP pixels above its bottom edge (below the menu bar,
                                    whose height depends on the font)
  x11-window.py at TITLE X Y        clicks the point X, Y pixels from the window's top left
                                    corner (a window without a menu bar, or the menu bar itself)
  x11-window.py key TITLE KEY...    presses keys (X key names: Down, Return, a, ...) with the
                                    pointer resting on the window
  x11-window.py type TITLE TEXT     types the text (ASCII) the same way
  x11-window.py shot TITLE FILE     saves what the screen shows of the window, and of a menu
                                    open over it, as a PNG picture (needs python3-pil)
  x11-window.py close TITLE         asks the window to close, as its title bar's close box does
"""
import sys
import time

from Xlib import XK, X, display, protocol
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


def screen_place(d, window):
    """The window's top left corner in screen coordinates."""
    # translate_coords gives the root's origin in the window's coordinates.
    origin = window.translate_coords(d.screen().root, 0, 0)
    return -origin.x, -origin.y


def click_at(d, window, x, y):
    left, top = screen_place(d, window)
    xtest.fake_input(d, X.MotionNotify, x=left + x, y=top + y)
    xtest.fake_input(d, X.ButtonPress, 1)
    xtest.fake_input(d, X.ButtonRelease, 1)


def click(d, window, x, up):
    click_at(d, window, x, window.get_geometry().height - up)


def press_keys(d, window, names):
    left, top = screen_place(d, window)
    geometry = window.get_geometry()
    xtest.fake_input(d, X.MotionNotify, x=left + geometry.width // 2, y=top + geometry.height - 2)
    shift = d.keysym_to_keycode(XK.string_to_keysym("Shift_L"))
    for name in names:
        keysym = XK.string_to_keysym(name)
        code = d.keysym_to_keycode(keysym)
        if not code:
            sys.exit(f"x11-window.py: no key {name!r}")
        # A keysym on the key's second level (capitals, "_", ":") needs Shift.
        shifted = d.keycode_to_keysym(code, 0) != keysym
        if shifted:
            xtest.fake_input(d, X.KeyPress, shift)
        xtest.fake_input(d, X.KeyPress, code)
        xtest.fake_input(d, X.KeyRelease, code)
        if shifted:
            xtest.fake_input(d, X.KeyRelease, shift)
        d.sync()
        time.sleep(0.05)


def key_name(character):
    names = {" ": "space", "/": "slash", ".": "period", "-": "minus", "_": "underscore",
             ":": "colon"}
    return names.get(character, character)


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def shot(d, window, path):
    from PIL import Image

    left, top = screen_place(d, window)
    geometry = window.get_geometry()
    box = [left, top, left + geometry.width, top + geometry.height]
    # A menu open over the window is a window of its own (override-redirect): take it in.
    for child in d.screen().root.query_tree().children:
        attributes = child.get_attributes()
        if attributes.map_state != X.IsViewable or not attributes.override_redirect:
            continue
        g = child.get_geometry()
        menu = [g.x, g.y, g.x + g.width, g.y + g.height]
        if overlaps(box, menu):
            box = [min(box[0], menu[0]), min(box[1], menu[1]), max(box[2], menu[2]),
                   max(box[3], menu[3])]
    root = d.screen().root
    image = root.get_image(box[0], box[1], box[2] - box[0], box[3] - box[1], X.ZPixmap,
                           0xFFFFFFFF)
    picture = Image.frombytes("RGB", (box[2] - box[0], box[3] - box[1]), image.data, "raw",
                              "BGRX")
    picture.save(path, optimize=True)


def close(d, window):
    protocols = d.intern_atom("WM_PROTOCOLS")
    message = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [d.intern_atom("WM_DELETE_WINDOW"),
                                                         X.CurrentTime, 0, 0, 0]))
    window.send_event(message)


def main(args):
    if len(args) < 2 or args[0] not in ("wait", "click", "at", "key", "type", "shot", "close"):
        sys.exit(__doc__)
    d = display.Display()
    window = find(d, args[1])
    if args[0] == "click":
        click(d, window, int(args[2]), int(args[3]))
    elif args[0] == "at":
        click_at(d, window, int(args[2]), int(args[3]))
    elif args[0] == "key":
        press_keys(d, window, args[2:])
    elif args[0] == "type":
        press_keys(d, window, [key_name(c) for c in args[2]])
    elif args[0] == "shot":
        shot(d, window, args[2])
    elif args[0] == "close":
        close(d, window)
    d.sync()


if __name__ == "__main__":
    main(sys.argv[1:])
