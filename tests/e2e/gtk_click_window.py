#!/usr/bin/env python3
"""A full-screen GTK 3 window that prints every button press as "press BUTTON X Y" (window
coordinates, which are the screen's for a full-screen window). Run it with GDK_BACKEND=wayland
to stand for a native Wayland application. Prints "ready" once it fills the screen.
"""
import sys

import gi

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gdk, Gtk  # noqa: E402


def say(line):
    print(line, flush=True)


def pressed(_widget, event):
    # A double click also sends 2BUTTON_PRESS; only the presses themselves count.
    if event.type == Gdk.EventType.BUTTON_PRESS:
        say("press %d %d %d" % (event.button, round(event.x), round(event.y)))
    return True


def full_screen(_window, event):
    # Mapped is not yet full-screen: until then its coordinates are not the screen's.
    changed = event.changed_mask & Gdk.WindowState.FULLSCREEN
    if changed and event.new_window_state & Gdk.WindowState.FULLSCREEN:
        say("ready")
    return False


def main():
    window = Gtk.Window(title="click window")
    window.set_decorated(False)
    window.add_events(Gdk.EventMask.BUTTON_PRESS_MASK)
    window.connect("button-press-event", pressed)
    window.connect("window-state-event", full_screen)
    window.connect("destroy", Gtk.main_quit)
    window.fullscreen()
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
