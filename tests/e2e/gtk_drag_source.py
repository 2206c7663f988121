#!/usr/bin/env python3
"""A GTK 3 window that drags the files named on its command line as text/uri-list, as a GTK
file manager does: gtk_drag_source.py X Y FILE...
Prints "ready" once it is on screen and how the drag ended ("ended accepted" or "ended ignored").
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, GLib, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def main():
    if len(sys.argv) < 4:
        print("usage: gtk_drag_source.py X Y FILE...", file=sys.stderr)
        return 2
    x, y = int(sys.argv[1]), int(sys.argv[2])
    uris = [GLib.filename_to_uri(path, None) for path in sys.argv[3:]]

    window = Gtk.Window(title="GtkDragSource")
    window.set_default_size(120, 80)
    window.move(x, y)
    window.connect("destroy", Gtk.main_quit)
    area = Gtk.EventBox()
    area.add(Gtk.Label(label="drag me"))
    window.add(area)

    area.drag_source_set(Gdk.ModifierType.BUTTON1_MASK,
                         [Gtk.TargetEntry.new("text/uri-list", 0, 0)],
                         Gdk.DragAction.COPY)
    area.connect("drag-data-get", lambda _w, _c, data, _i, _t: data.set_uris(uris))
    failed = []
    # GTK reports a failed drag before it ends it.
    area.connect("drag-failed", lambda *_: failed.append(True) and False)
    area.connect("drag-end", lambda *_: say("ended ignored" if failed else "ended accepted"))

    # Mapped is on screen here: no window manager stands between.
    window.connect("map-event", lambda *_: say("ready") or False)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
