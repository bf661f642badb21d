#!/usr/bin/env python3
"""A tour of every window of the running program, opened from the keyboard as a user would, each one
checked through the accessibility tree: its focusable controls have names, its lists, trees and tables
expose named rows, and Tab walks its controls in the order of its layout. Then the program is closed.

Usage: accessibility_tour.py PID SHOTS_FOLDER
The fixture (accessibility.sh) gives a search folder with a text file, an image and a file whose name
is taken in the copy's destination, so that the search, the copy and its conflict all have rows.
Exit status: 0 all windows pass, 1 a fault (each printed), 2 the program was not found.
"""
import subprocess
import sys
import time

import pyatspi

from atspi_walk import (check_names, focusable_controls, check_rows, check_tab_order, find_app, key, type_text, wait_window,
                        walk)

MAIN = r"^Vosk Find$"
faults = []


def shot(folder, name):
    subprocess.run(["import", "-window", "root", "%s/%s.png" % (folder, name)], check=False)


def fault(where, problems):
    for p in problems:
        print("FAULT %s: %s" % (where, p))
        faults.append("%s: %s" % (where, p))


def control(window, name, role=None):
    """The shown control of the window with this name (and role)."""
    for node in walk(window, into_rows=False):
        if node is window:
            continue
        if (node.name or "") == name and (role is None or node.getRoleName() == role):
            return node
    return None


def press(window, name, keys=("space",), role=None):
    """Gives the keyboard focus to the named control, then presses its keys."""
    node = control(window, name, role)
    if node is None:
        raise RuntimeError("no control %r in %r" % (name, window.name))
    node.queryComponent().grabFocus()
    time.sleep(0.3)
    key(*keys)


def rows_of(window, role):
    for node in walk(window, into_rows=False):
        if node.getRoleName() == role:
            return node.childCount
    return 0


def check_window(app, where, pattern, tab=True, expected=None, may_be_empty=(), shots=None, views=()):
    """Checks the shown window whose name matches `pattern`; returns it (None, a fault, when it does
    not come). `views`: the names of the lists and trees it must show (their rows are checked with the
    others)."""
    window = wait_window(app, pattern)
    if window is None:
        fault(where, ["no window %r" % pattern])
        return None
    time.sleep(0.6)
    # A window shown on a loaded machine may expose its controls a moment after it appears.
    deadline = time.time() + 5
    while not focusable_controls(window) and time.time() < deadline:
        time.sleep(0.2)
    print("== %s" % where)
    if shots:
        shot(shots, where.replace(" ", "_"))
    fault(where, check_names(window))
    fault(where, check_rows(window, may_be_empty))
    for name in views:
        node = control(window, name)
        if node is None or node.getRoleName() not in ("tree", "list", "table", "tree table") or not node.childCount:
            fault(where, ["no list or tree %r with rows" % name])
    if tab:
        fault(where, check_tab_order(window, expected))
    return window


def close(app, pattern, keys=("Escape",)):
    key(*keys)
    if not wait_window(app, pattern, gone=True):
        raise RuntimeError("%r did not close" % pattern)
    time.sleep(0.4)


def main():
    pid, shots = int(sys.argv[1]), sys.argv[2]
    app = find_app(pid)
    if app is None:
        print("program %d not on the accessibility bus" % pid)
        return 2
    main_window = wait_window(app, MAIN)

    # The search fills the results list.
    key("F5")
    for _ in range(100):
        if rows_of(main_window, "tree") > 0 and not wait_window(app, r"^(?!Vosk Find$)", seconds=0.1):
            break
        time.sleep(0.2)
    time.sleep(0.5)
    check_window(app, "main window", MAIN, shots=shots,
                 views=("Liste des fichiers trouvés", "Liste des dossiers et lecteurs accessibles"))

    # The thumbnails view, then the list again.
    key("ctrl+t")
    time.sleep(1.5)
    check_window(app, "thumbnails view", MAIN, tab=False, shots=shots,
                 views=("Vignettes des fichiers trouvés, groupées par dossier",))
    key("ctrl+t")
    time.sleep(0.8)

    # The closing question; ESC answers "Non".
    key("Escape")
    check_window(app, "closing question", r"^(?!Vosk Find$)")
    close(app, r"^(?!Vosk Find$)")

    # The date criteria.
    press(main_window, "Date de création des fichiers")
    check_window(app, "date criterion", r"^Date de création", shots=shots)
    close(app, r"^Date de création")

    # The folder history (the search just made is in it).
    press(main_window, "Historique", role="push button")
    check_window(app, "folder history", r"Historique des dossiers", views=("Historique des dossiers de travail...",))
    close(app, r"Historique des dossiers")

    # Saving the list asks for a name; the saved lists then hold it.
    key("ctrl+s")
    window = check_window(app, "name entry", r"^(?!Vosk Find$)")
    if window is not None:
        key("ctrl+a")
        type_text("liste un")
        key("F12")
        wait_window(app, r"^Enregistrer", gone=True)
        # The file whose name holds a line break is left out of the saved list, and a notice says so.
        # (Any key closes a notice: no Tab order to walk.)
        check_window(app, "notice", r"Une touche pour continuer", tab=False)
        close(app, r"Une touche pour continuer", keys=("Return",))
    key("ctrl+h")
    check_window(app, "saved lists", r"Historiques", shots=shots, views=("Liste des historiques de recherche",))
    close(app, r"Historiques")

    # Commands on the focused file: rename, open with.
    key("ctrl+n")
    check_window(app, "rename", r"Renommer", shots=shots,
                 views=("Double cliquer sur un préfixe pour le copier dans le champ de saisie du nom..",))
    close(app, r"Renommer")
    key("ctrl+e")
    check_window(app, "open with", r"Ouvrir avec", views=("Ouvrir avec...",))
    close(app, r"Ouvrir avec")

    # The full-screen preview of the image: its name typed in the list finds it, Enter shows it.
    results = control(main_window, "Liste des fichiers trouvés", "tree")
    results.queryComponent().grabFocus()
    time.sleep(0.3)
    type_text("photo")
    time.sleep(0.3)
    key("Return")
    # (Keys are its commands: most of them, Tab included, close it; no Tab order to walk.)
    check_window(app, "preview", r"Prévisualisation", tab=False, shots=shots)
    close(app, r"Prévisualisation")

    # The help window: Configuration, the item under the language menu.
    key("alt+c")
    time.sleep(0.5)
    key("Down", "Return")
    check_window(app, "help window", r"Manuel d'aide", shots=shots)
    close(app, r"Manuel d'aide")

    # Copy everything: the folder chooser, its folder creation, the conflict of the copy.
    key("ctrl+a")
    time.sleep(0.3)
    key("ctrl+k")
    chooser = check_window(app, "folder chooser", r"^(?!Vosk Find$)", shots=shots,
                           views=("Sélectionner le dossier de destination",))
    if chooser is not None:
        title = chooser.name
        key("Insert")
        check_window(app, "folder creation", r"Créer un nouveau dossier")
        close(app, r"Créer un nouveau dossier")
        key("F12")
        check_window(app, "conflict", r"Confirmation", shots=shots)
        key("Return")
        wait_window(app, r"Confirmation", gone=True)
        wait_window(app, "^%s$" % title, gone=True)
    time.sleep(1)

    # A long search (the whole file system with its sub-folders, for a text no file holds): the wait
    # window; ESC asks whether to stop, "Oui" stops.
    path = control(main_window, "Tapez ou collez le chemin d'un dossier puis Entrée")
    path.queryComponent().grabFocus()
    time.sleep(0.3)
    key("ctrl+a")
    type_text("/")
    key("Return")
    time.sleep(0.5)
    press(main_window, "Inclure les sous-dossiers")
    content = control(main_window, "Texte que les fichiers trouvés doivent contenir")
    content.queryComponent().grabFocus()
    time.sleep(0.3)
    type_text("zq vosk nowhere")
    time.sleep(0.5)
    key("F5")
    check_window(app, "wait window", r"Merci de votre patience", tab=False, shots=shots)
    key("Escape")
    question = check_window(app, "stop question", r"Confirmation")
    if question is not None:
        press(question, "Oui")
        wait_window(app, r"Confirmation", gone=True)
    time.sleep(1)

    print("%d fault(s)" % len(faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
