#!/usr/bin/python3
"""What a person does to a window on the test display, through the X server itself rather than
the WebDriver session: press the close button (the delete request a window manager sends), or
press a key chord while the window has the keyboard focus; and what a person sees: the shown
windows of that title, one line each from the bottom of the stack to its top, with the process
that owns it and its class ("PID INSTANCE CLASS").

    x11-window.py close TITLE
    x11-window.py keys TITLE ctrl+q
    x11-window.py list TITLE

and say what the window tells the window manager about itself, as one line of JSON: its class
(WM_CLASS, the instance and class names) and the sizes of the icons it carries (_NET_WM_ICON).

    x11-window.py describe TITLE
"""
import json
import sys

from Xlib import X, XK, display, protocol
from Xlib.ext import xtest

MODIFIERS = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


def find(d, title):
    pending = [d.screen().root]
    while pending:
        window = pending.pop()
        try:
            if window.get_wm_name() == title and window.get_attributes().map_state == X.IsViewable:
                return window
            pending.extend(window.query_tree().children)
        except Exception:  # a window that went away while we looked
            continue
    sys.exit(f"no window titled {title!r}")


def close(d, window):
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=X.NoEventMask)


def keys(d, window, chord):
    # There is no window manager on the test display: give the window the focus ourselves.
    window.set_input_focus(X.RevertToParent, X.CurrentTime)
    d.sync()
    names = [MODIFIERS.get(part, part) for part in chord.split("+")]
    codes = [d.keysym_to_keycode(XK.string_to_keysym(name)) for name in names]
    for code in codes:
        xtest.fake_input(d, X.KeyPress, code)
    for code in reversed(codes):
        xtest.fake_input(d, X.KeyRelease, code)


def describe(d, window):
    wm_class = window.get_wm_class()
    icon = window.get_full_property(d.intern_atom("_NET_WM_ICON"), X.AnyPropertyType)
    sizes = []
    values = list(icon.value) if icon else []
    # width, height, then width × height pixels, for each icon in turn
    while len(values) >= 2:
        width, height = values[0], values[1]
        sizes.append([width, height])
        values = values[2 + width * height:]
    print(json.dumps({"wmClass": list(wm_class) if wm_class else None, "icons": sizes}))


def list_shown(d, title):
    # Without a window manager the program's windows are the root's own children, which the server
    # lists in stacking order, bottom first.
    pid_atom = d.intern_atom("_NET_WM_PID")
    for window in d.screen().root.query_tree().children:
        try:
            if window.get_wm_name() != title or window.get_attributes().map_state != X.IsViewable:
                continue
            pid = window.get_full_property(pid_atom, X.AnyPropertyType)
            instance, klass = window.get_wm_class() or ("", "")
            print(pid.value[0] if pid else 0, instance, klass)
        except Exception:  # a window that went away while we looked
            continue


def main():
    action, title = sys.argv[1], sys.argv[2]
    d = display.Display()
    if action == "list":
        list_shown(d, title)
        return
    window = find(d, title)
    if action == "close":
        close(d, window)
    elif action == "keys":
        keys(d, window, sys.argv[3])
    elif action == "describe":
        describe(d, window)
    else:
        sys.exit(f"unknown action {action!r}")
    d.sync()


if __name__ == "__main__":
    main()
