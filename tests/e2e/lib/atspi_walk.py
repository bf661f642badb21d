#!/usr/bin/env python3
"""Checks of one running program through its accessibility tree (AT-SPI), for the end-to-end tests:
- every control a user reaches with the keyboard has a name a screen reader can speak;
- lists, trees and tables expose their rows, each with a name;
- Tab walks the controls of a window in the order of its layout.
Keys go to the program through xdotool, to the active window, as a user's keys would.
"""
import re
import subprocess
import time

import pyatspi

# Cells carry the text they show, which may be empty; their table or tree is the control.
CELL_ROLES = {pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_LIST_ITEM}
# Controls whose children are rows.
ROWS_ROLES = {pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE, pyatspi.ROLE_TREE, pyatspi.ROLE_LIST}
# Controls on one row of a form: their vertical middles lie within this many pixels (or within half the
# lower one's height) of each other. Controls further apart are on different rows.
ROW_TOLERANCE = 8
# Pixels by which controls may overlap and still count as "to the right of" / "below" one another.
OVERLAP_TOLERANCE = 4


def key(*keys):
    subprocess.run(["xdotool", "key", *keys], check=True)


def type_text(text):
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)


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


def states(node):
    try:
        return node.getState()
    except Exception:
        return None


def showing(node):
    s = states(node)
    return s is not None and s.contains(pyatspi.STATE_SHOWING)


def shown_windows(app):
    return [w for w in app if w is not None and showing(w)]


def wait_window(app, pattern, seconds=15, gone=False):
    """The shown window whose name matches `pattern` (a regular expression), once it is there; with
    gone=True, waits until no such window is shown and returns True."""
    end = time.time() + seconds
    while time.time() < end:
        try:
            found = [w for w in shown_windows(app) if re.search(pattern, w.name or "")]
        except Exception:
            found = []
        if gone and not found:
            return True
        if found and not gone:
            return found[-1]
        time.sleep(0.2)
    return None


def walk(node, depth=0, into_rows=True):
    """The node and the nodes under it; with into_rows=False, the rows of lists, trees and tables are
    left out (the controls a view holds besides its rows, listed after them, are still walked)."""
    yield node
    if depth > 60:
        return
    try:
        if not into_rows and node.getRole() in ROWS_ROLES:
            children = []
            for i in range(node.childCount - 1, -1, -1):
                child = node.getChildAtIndex(i)
                if child is None or child.getRole() in CELL_ROLES:
                    break
                children.insert(0, child)
        else:
            children = list(node)
    except Exception:
        return
    for child in children:
        if child is not None:
            yield from walk(child, depth + 1, into_rows)


def label(node):
    return "%s %r" % (node.getRoleName(), node.name or "")


def focusable_controls(window):
    """The controls of a window that take the keyboard focus and are shown (rows left out)."""
    found = []
    for node in walk(window, into_rows=False):
        if node is window:
            continue
        s = states(node)
        if s is None or not (s.contains(pyatspi.STATE_FOCUSABLE) and s.contains(pyatspi.STATE_SHOWING)):
            continue
        if node.getRole() in CELL_ROLES:
            continue
        found.append(node)
    return found


def check_names(window):
    """Problems: the focusable controls without a name."""
    problems = []
    controls = focusable_controls(window)
    for node in controls:
        if not (node.name or "").strip():
            parent = node.parent
            problems.append("no name: %s (in %s)" % (node.getRoleName(), label(parent) if parent else "-"))
    if not controls:
        problems.append("no focusable control: the tree is not exposed")
    print("%s: %d focusable controls" % (label(window), len(controls)))
    return problems


def row_names(view, limit=60):
    """The names of the first rows of a list, tree or table: a row of a table is named by its
    non-empty cells."""
    try:
        table = view.queryTable()
    except NotImplementedError:
        table = None
    names = []
    if table is not None and table.nRows > 0:
        for r in range(min(table.nRows, limit)):
            cells = [table.getAccessibleAt(r, c) for c in range(table.nColumns)]
            names.append(" ".join((c.name or "").strip() for c in cells if c is not None).strip())
        return table.nRows, names
    rows = [c for c in list(view) if c is not None and c.getRole() in CELL_ROLES]
    return len(rows), [(c.name or "").strip() for c in rows[:limit]]


def check_rows(window, may_be_empty=()):
    """Problems: a shown list, tree or table of the window that exposes no rows, or rows without a
    name. `may_be_empty`: names of views allowed to hold no row."""
    problems = []
    for node in walk(window, into_rows=False):
        if node.getRole() not in ROWS_ROLES or not showing(node):
            continue
        count, names = row_names(node)
        print("  %s: %d rows, first %r" % (label(node), count, names[:2]))
        if count == 0 or not names:
            if (node.name or "") not in may_be_empty:
                problems.append("%s exposes no rows" % label(node))
            continue
        unnamed = sum(1 for n in names if not n)
        if unnamed:
            problems.append("%s: %d of its first %d rows have no name" % (label(node), unnamed, len(names)))
    return problems


def focused_in(window):
    """The control of the window that has the keyboard focus (a list, not its row), or None."""
    for node in walk(window, into_rows=False):
        if node is window:
            continue
        s = states(node)
        if s is not None and s.contains(pyatspi.STATE_FOCUSED) and node.getRole() not in CELL_ROLES:
            return node
    return None


def extents(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.x, e.y, e.width, e.height


def tab_cycle(window, most=80, settle=0.15):
    """The controls Tab walks through, from the one focused now until it comes back to it:
    a list of (name, role, extents)."""
    def here():
        node = None
        for _ in range(20):
            node = focused_in(window)
            if node is not None:
                break
            time.sleep(0.1)
        if node is None:
            return None
        return (node.name or "", node.getRoleName(), extents(node))
    start = here()
    if start is None:
        return []
    cycle = [start]
    stay = 0
    for _ in range(most):
        key("Tab")
        time.sleep(settle)
        now = here()
        if now is None:
            break
        if now == cycle[-1]:
            # Tab moves inside some controls first (the fields of a date); a control that keeps it
            # for good is a trap, reported by the short cycle.
            stay += 1
            if stay > 6:
                break
            continue
        stay = 0
        if now == start:
            break
        cycle.append(now)
    return cycle


def same_row(a, b):
    ay = a[1] + a[3] / 2
    by = b[1] + b[3] / 2
    return abs(ay - by) <= max(ROW_TOLERANCE, min(a[3], b[3]) / 2)


def layout_order_faults(cycle):
    """Steps of a Tab cycle that go against the layout. Reading order: a step goes to the right on the
    same row, or down to a later row (starting it anywhere), or up into a column to the right of the
    control it leaves (a form laid out in columns is read column after column). A step up or to the
    left is out of order; so is a control met twice."""
    faults = []
    names = [c[0] for c in cycle]
    for n in set(names):
        if names.count(n) > 1:
            faults.append("%r is reached %d times" % (n, names.count(n)))
    for (an, ar, a), (bn, br, b) in zip(cycle, cycle[1:]):
        if same_row(a, b):
            ok = b[0] >= a[0] + a[2] - OVERLAP_TOLERANCE
        elif b[1] + b[3] / 2 > a[1] + a[3] / 2:
            ok = True  # a later row
        else:
            ok = b[0] >= a[0] + a[2] - OVERLAP_TOLERANCE  # up into a column to the right
        if not ok:
            faults.append("Tab goes from %s %r %s back to %s %r %s" % (ar, an, a, br, bn, b))
    return faults


def check_tab_order(window, expected=None):
    """Problems of the Tab order of a window: against the layout, read from its first control (the top
    left one), and, when given, against the expected list of names from the first of them."""
    cycle = tab_cycle(window)
    if len(cycle) < 2:
        return ["Tab reaches %d control(s)" % len(cycle)]
    names = [c[0] for c in cycle]
    if expected is not None and expected[0] in names:
        first = names.index(expected[0])
    else:
        # A cycle has no start of its own: it follows the layout when read from one of its controls.
        # Read from the one that gives the fewest faults (the nearest the top left corner on a tie).
        first = min(range(len(cycle)), key=lambda i: (len(layout_order_faults(cycle[i:] + cycle[:i])),
                                                      cycle[i][2][0] + cycle[i][2][1]))
    cycle = cycle[first:] + cycle[:first]
    names = [c[0] for c in cycle]
    print("  Tab order: %s" % " > ".join(repr(n) for n in names))
    problems = []
    if expected is not None and names != list(expected):
        problems.append("Tab order %r, expected %r" % (names, list(expected)))
    problems += layout_order_faults(cycle)
    return problems
