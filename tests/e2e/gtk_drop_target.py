#!/usr/bin/env python3
"""A GTK 3 window that takes text/uri-list drops and prints each URI exactly as it arrived, one
"dropped URI" line each: gtk_drop_target.py X Y WIDTH HEIGHT. Prints "ready" once it is on screen.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def received(_widget, context, _x, _y, data, _info, time):
    # The raw list, not get_uris(): the test wants the bytes the source sent.
    raw = bytes(data.get_data() or b"").decode("utf-8", "replace")
    uris = [line for line in raw.split("\r\n") if line and not line.startswith("#")]
    for uri in uris:
        say("dropped " + uri)
    Gtk.drag_finish(context, bool(uris), False, time)


def main():
    if len(sys.argv) != 5:
        print("usage: gtk_drop_target.py X Y WIDTH HEIGHT", file=sys.stderr)
        return 2
    x, y, width, height = (int(value) for value in sys.argv[1:])
    window = Gtk.Window(title="GtkDropTarget")
    window.set_default_size(width, height)
    window.move(x, y)
    window.connect("destroy", Gtk.main_quit)
    window.drag_dest_set(Gtk.DestDefaults.ALL, [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                         Gdk.DragAction.COPY | Gdk.DragAction.MOVE)
    window.connect("drag-data-received", received)

    # Mapped is on screen here: no window manager stands between.
    window.connect("map-event", lambda *_: say("ready") or False)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
