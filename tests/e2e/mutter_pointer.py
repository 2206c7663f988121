#!/usr/bin/env python3
"""Moves and clicks mutter's pointer through its remote-desktop D-Bus API, as a person's mouse
would: mutter_pointer.py FIFO. Reads commands from FIFO, one a line: "move X Y" (absolute, in
the logical layout), "press BUTTON", "release BUTTON" (evdev codes, 272 is the left button).
Prints "ready" once the session runs and "done N" after the Nth command.

Absolute motion needs a screen-cast stream, which needs PipeWire; relative motion does not, so
an absolute move is a relative one from the top-left corner, where a large move left and up
pins the pointer, ending with a one-pixel step as a hand's movement does.
"""
import sys
import time

from gi.repository import Gio, GLib

SERVICE = "org.gnome.Mutter.RemoteDesktop"
SESSION = SERVICE + ".Session"


def main():
    if len(sys.argv) != 2:
        print("usage: mutter_pointer.py FIFO", file=sys.stderr)
        return 2
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(path, interface, method, args=None, reply=None):
        return bus.call_sync(SERVICE, path, interface, method, args,
                             GLib.VariantType(reply) if reply else None,
                             Gio.DBusCallFlags.NONE, -1, None)

    session = call("/org/gnome/Mutter/RemoteDesktop", SERVICE, "CreateSession", None,
                   "(o)").unpack()[0]
    call(session, SESSION, "Start")
    print("ready", flush=True)
    count = 0
    with open(sys.argv[1], encoding="utf-8") as commands:
        for line in commands:
            words = line.split()
            if not words:
                continue
            if words[0] == "move":
                call(session, SESSION, "NotifyPointerMotionRelative",
                     GLib.Variant("(dd)", (-100000.0, -100000.0)))
                # The last pixel as a step of its own: Xwayland takes the jump onto an X11
                # window as entering it, and only the step after as motion. mutter moves the
                # pointer on its input thread, so each step gets a moment, as a hand's does:
                # sent at once, the next would land where the pointer was.
                call(session, SESSION, "NotifyPointerMotionRelative",
                     GLib.Variant("(dd)", (float(words[1]) - 1, float(words[2]))))
                time.sleep(0.1)
                call(session, SESSION, "NotifyPointerMotionRelative",
                     GLib.Variant("(dd)", (1.0, 0.0)))
                time.sleep(0.1)
            elif words[0] in ("press", "release"):
                call(session, SESSION, "NotifyPointerButton",
                     GLib.Variant("(ib)", (int(words[1]), words[0] == "press")))
            else:
                print("unknown command: " + line.strip(), file=sys.stderr, flush=True)
                continue
            count += 1
            print("done %d" % count, flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
