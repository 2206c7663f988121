#!/usr/bin/env python3
"""Prints what a screen reader finds of one application over AT-SPI, one object a line:
role, name, x, y, width, height on the screen and whether it is the selected one (1 or 0),
tab-separated. Only objects on screen count.

usage: accessible_tree.py APPLICATION-NAME
Exits 2 when the application is not on the accessibility bus (yet).
"""
import sys

import pyatspi


def clean(text):
    return (text or "").replace("\t", " ").replace("\n", " ")


def walk(accessible, depth, out):
    # A broken reference or a child gone while walking ends that branch, not the listing.
    if accessible is None or depth > 64:
        return
    try:
        states = accessible.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            return
        role = accessible.getRoleName()
        name = accessible.name
        try:
            x, y, width, height = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            x = y = width = height = 0
        selected = "1" if states.contains(pyatspi.STATE_SELECTED) else "0"
        out.append("\t".join([clean(role), clean(name), str(x), str(y), str(width), str(height), selected]))
        children = [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]
    except Exception:  # noqa: BLE001 - the application may change its tree meanwhile
        return
    for child in children:
        walk(child, depth + 1, out)


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is None or application.name != wanted:
            continue
        lines = []
        for j in range(application.childCount):
            walk(application.getChildAtIndex(j), 0, lines)
        print("\n".join(lines))
        return 0
    return 2


if __name__ == "__main__":
    sys.exit(main())
