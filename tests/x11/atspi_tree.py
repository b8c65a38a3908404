#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Reads the program's accessible tree from the AT-SPI bus, as a screen reader
# does, and checks it: the main window is a frame titled "Тиволан", with the
# two push buttons and the three edits, each edit named by its label.
import sys
import time

import pyatspi

APPLICATION = "tivolan"
EXPECTED = [  # role, name of the window's children that a reader announces
    (pyatspi.ROLE_PUSH_BUTTON, "Пуск"),
    (pyatspi.ROLE_PUSH_BUTTON, "Стоп"),
    (pyatspi.ROLE_TEXT, "Шаг по вертикали"),
    (pyatspi.ROLE_TEXT, "Шаг по горизонтали"),
    (pyatspi.ROLE_TEXT, "Шаг по времени"),
]


def find_application(limit_s):
    deadline = time.monotonic() + limit_s
    while True:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == APPLICATION and app.childCount > 0:
                return app
        if time.monotonic() > deadline:
            return None
        time.sleep(0.1)


def main():
    app = find_application(10)
    if app is None:
        sys.exit(f"no application {APPLICATION!r} with a window on the AT-SPI bus")
    windows = [app.getChildAtIndex(i) for i in range(app.childCount)]
    if len(windows) != 1:
        sys.exit(f"{len(windows)} top-level windows, not 1")
    window = windows[0]
    if window.getRole() != pyatspi.ROLE_FRAME or window.name != "Тиволан":
        sys.exit(f"main window: {window.getRoleName()} {window.name!r}, not frame 'Тиволан'")
    print(f"window: frame {window.name!r}")
    children = [window.getChildAtIndex(i) for i in range(window.childCount)]
    for role, name in EXPECTED:
        match = [c for c in children if c.getRole() == role and c.name == name]
        if len(match) != 1:
            found = [(c.getRoleName(), c.name) for c in children]
            sys.exit(f"{len(match)} children {role} {name!r}, not 1, among {found}")
        print(f"  {match[0].getRoleName()} {name!r}")

main()
