#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# The house drawn from its includes: every quoted include of the product's
# files (motion/, platform/, window/) resolved to the file it names, and each
# arrow checked against the layers. A file may include its own group and the
# groups below it, never one above it or beside it:
#   window/  >  platform/  >  platform/host/ (refresh/ > x11/, wayland/,
#   process/ > display/)  ;  motion/ is used by window/ only, and window/
#   reaches the host only through platform/.
#   include_layers.py TOP          checks, prints FAIL lines, exits 1 on one
#   include_layers.py TOP --dot    prints the group graph in Graphviz's dot
#   include_layers.py --self-test  checks the checker on a planted tree
import os
import re
import sys
import tempfile

# A group's rank; an arrow must go to a lower rank, or stay in its group.
RANKS = {
    "motion": 1,
    "platform/host/display": 0,
    "platform/host/x11": 1,
    "platform/host/wayland": 1,
    "platform/host/process": 1,
    "platform/host/refresh": 2,
    "platform": 3,
    "window": 4,
}
# Arrows that the ranks alone would allow but the house forbids: the
# components know nothing of the program's rule, and the program reaches the
# host only through the components.
FORBIDDEN = {("platform", "motion"), ("window", "platform/host")}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def group_of(path):
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "host":
        return "/".join(parts[:3]) if len(parts) > 3 else "platform/host"
    return parts[0]


def resolve(top, including, name):
    # As the compiler looks: beside the including file, then the include paths
    # (the top folder, and platform/host for the host's own files).
    for base in (os.path.dirname(including), "", "platform/host"):
        candidate = os.path.normpath(os.path.join(base, name))
        if not candidate.startswith("..") and os.path.isfile(os.path.join(top, candidate)):
            return candidate
    return None


def arrows(top):
    for folder in ("motion", "platform", "window"):
        for root, _, files in os.walk(os.path.join(top, folder)):
            for f in sorted(files):
                if not f.endswith((".h", ".cpp", ".c")):
                    continue
                path = os.path.relpath(os.path.join(root, f), top)
                text = open(os.path.join(top, path), encoding="utf-8").read()
                for name in INCLUDE.findall(text):
                    yield path, name, resolve(top, path, name)


def check(top):
    failures = []
    edges = set()
    for path, name, target in arrows(top):
        if target is None:
            # A generated header (the Wayland protocols) lies in the build tree.
            if name.endswith("-protocol.h"):
                continue
            failures.append(f'{path}: "{name}" names no file of the tree')
            continue
        source_group, target_group = group_of(path), group_of(target)
        if source_group == target_group:
            continue
        edges.add((source_group, target_group))
        if source_group not in RANKS or target_group not in RANKS:
            failures.append(f"{path} -> {target}: a file outside the groups ({source_group}, {target_group})")
        elif RANKS[target_group] >= RANKS[source_group] or any(
            source_group == a and (target_group + "/").startswith(b + "/") for a, b in FORBIDDEN
        ):
            failures.append(f"{path} -> {target}: {source_group} may not include {target_group}")
    return failures, edges


def dot(edges):
    lines = ["digraph house {", "  rankdir=TB;"]
    lines += [f'  "{a}" -> "{b}";' for a, b in sorted(edges)]
    lines.append("}")
    return "\n".join(lines)


def self_test():
    planted = {
        "window/a.cpp": '#include "platform/b.h"\n#include "motion/m.h"\n',
        "window/f.cpp": '#include "platform/host/x11/x.h"\n',  # past the components
        "platform/b.h": '#include "platform/host/refresh/c.h"\n',
        "platform/host/refresh/c.h": '#include "display/d.h"\n#include "wayland/w.h"\n',
        "platform/host/display/d.h": '#include "../../b.h"\n',  # up, by a relative path
        "platform/host/wayland/w.h": '#include "x11/x.h"\n',  # beside
        "platform/host/x11/x.h": "",
        "motion/m.h": '#include "platform/b.h"\n',  # up
        "platform/e.cpp": '#include "motion/m.h"\n#include "nowhere.h"\n',
    }
    expected = [
        "platform/host/display/d.h -> platform/b.h",
        "platform/host/wayland/w.h -> platform/host/x11/x.h",
        "motion/m.h -> platform/b.h",
        "platform/e.cpp -> motion/m.h",
        'platform/e.cpp: "nowhere.h"',
        "window/f.cpp -> platform/host/x11/x.h",
    ]
    with tempfile.TemporaryDirectory() as top:
        for path, text in planted.items():
            os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
            open(os.path.join(top, path), "w", encoding="utf-8").write(text)
        failures, _ = check(top)
    missed = [e for e in expected if not any(f.startswith(e) for f in failures)]
    extra = [f for f in failures if not any(f.startswith(e) for e in expected)]
    for m in missed:
        print(f"FAIL: the planted arrow {m} was not found")
    for e in extra:
        print(f"FAIL: a sound arrow was refused: {e}")
    return 1 if missed or extra else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        sys.exit(self_test())
    failures, edges = check(sys.argv[1])
    if "--dot" in sys.argv[2:]:
        print(dot(edges))
    for f in failures:
        print(f"FAIL: {f}")
    if not failures and "--dot" not in sys.argv[2:]:
        print(f"ok: {len(edges)} arrows between groups, none up a layer or beside it")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
