#!/usr/bin/env python3
"""Walks the accessibility tree (AT-SPI) of one running program and checks that every control a user
can reach with the keyboard has a name a screen reader can speak.

Usage: atspi_walk.py PID MIN_WINDOWS
Prints one line per window (role, name, focusable controls) and one per control without a name.
Exit status: 0 all named, 1 a control without a name (or fewer windows than MIN_WINDOWS), 2 the
program was not found on the accessibility bus.
"""
import sys
import time

import pyatspi

# Cells carry the text they show, which may be empty; their table or tree is the control.
CELL_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM}


def find_app(pid, seconds=20):
    end = time.time() + seconds
    while time.time() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.3)
    return None


def walk(node, depth=0):
    yield node
    if depth > 60:
        return
    try:
        children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield from walk(child, depth + 1)


def main():
    pid, min_windows = int(sys.argv[1]), int(sys.argv[2])
    app = find_app(pid)
    if app is None:
        print("program %d not on the accessibility bus" % pid)
        return 2
    unnamed = 0
    windows = 0
    for window in app:
        if window is None:
            continue
        states = window.getState()
        if not states.contains(pyatspi.STATE_SHOWING):
            continue
        windows += 1
        focusable = 0
        for node in walk(window):
            if node is window:
                continue
            s = node.getState()
            if not (s.contains(pyatspi.STATE_FOCUSABLE) and s.contains(pyatspi.STATE_SHOWING)):
                continue
            if node.getRole() in CELL_ROLES:
                continue
            focusable += 1
            if not (node.name or "").strip():
                unnamed += 1
                print("  NO NAME: %s in %r (parent %s %r)" % (node.getRoleName(), window.name,
                      node.parent.getRoleName() if node.parent else "-",
                      node.parent.name if node.parent else ""))
        print("%s %r: %d focusable controls" % (window.getRoleName(), window.name, focusable))
        if focusable == 0:
            print("  no focusable control: the tree is not exposed")
            unnamed += 1
    if windows < min_windows:
        print("%d window(s) shown, %d expected" % (windows, min_windows))
        return 1
    return 1 if unnamed else 0


if __name__ == "__main__":
    sys.exit(main())
