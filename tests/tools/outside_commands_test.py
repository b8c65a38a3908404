#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Checks that every outside command the scripts and tests call comes from a
# Debian package that scripts/common.sh installs or from Debian's base system.
"""Usage: outside_commands_test.py TOP

Scans scripts/*, bench/**/run and tests/**/*.sh for the commands they run (and
the CMakeLists.txt files for the programs their COMMANDs name), and checks
each against the table below:
  - a command that is not a shell builtin, keyword or function of the scripts
    must have a row in the table;
  - the row's package must be in one of common.sh's package lists, or be part
    of Debian's base system (Essential: yes or Priority: required);
  - where the command is installed, dpkg must say it comes from that package;
  - every require_tool CMD PACKAGE in the scripts must agree with the table.
"""
import os
import re
import shlex
import subprocess
import sys

# command -> the Debian 12 package that provides it.
PACKAGES = {
    # Base system (Essential or required in Debian 12).
    "awk": "mawk", "basename": "coreutils", "bash": "bash", "cat": "coreutils",
    "chmod": "coreutils", "cp": "coreutils", "cut": "coreutils", "date": "coreutils",
    "dirname": "coreutils", "env": "coreutils", "head": "coreutils", "id": "coreutils",
    "ln": "coreutils", "ls": "coreutils", "mkdir": "coreutils", "mkfifo": "coreutils",
    "mktemp": "coreutils", "mv": "coreutils", "nproc": "coreutils", "rm": "coreutils",
    "seq": "coreutils", "sleep": "coreutils", "sort": "coreutils", "stat": "coreutils",
    "sync": "coreutils",
    "tail": "coreutils", "tee": "coreutils", "timeout": "coreutils", "touch": "coreutils",
    "tr": "coreutils", "uniq": "coreutils", "wc": "coreutils", "grep": "grep",
    "sed": "sed", "find": "findutils", "xargs": "findutils", "prlimit": "util-linux",
    "dpkg": "dpkg", "dpkg-deb": "dpkg", "dpkg-query": "dpkg", "tar": "tar",
    "gzip": "gzip", "zcat": "gzip", "zgrep": "gzip", "cmp": "diffutils", "comm": "coreutils", "ldd": "libc-bin", "diff": "diffutils",
    "md5sum": "coreutils", "setsid": "util-linux", "taskset": "util-linux", "unshare": "util-linux",
    "mount": "mount",
    # Beside the compiler (g++ depends on it).
    "readelf": "binutils",
    # Priority important, yet on every Debian that can install anything.
    "apt-get": "apt", "apt-cache": "apt",
    # Building.
    "cmake": "cmake", "cpack": "cmake", "ctest": "cmake", "ninja": "ninja-build",
    "clang": "clang", "clang++": "clang",
    # The tests.
    "Xvfb": "xvfb", "xauth": "xauth", "openbox": "openbox", "xdotool": "xdotool",
    "xprop": "x11-utils", "xwininfo": "x11-utils", "xdpyinfo": "x11-utils",
    "xwd": "x11-apps", "wmctrl": "wmctrl", "convert": "imagemagick",
    "/usr/bin/convert": "imagemagick", "/usr/bin/compare": "imagemagick",
    "valgrind": "valgrind", "gdb": "gdb", "weston": "weston", "weston-screenshooter": "weston",
    "mutter": "mutter", "kwin_wayland": "kwin-wayland",
    "desktop-file-validate": "desktop-file-utils", "appstreamcli": "appstream",
    "lintian": "lintian", "python3": "python3", "/usr/bin/python3": "python3",
    "setxkbmap": "x11-xkb-utils", "dbus-run-session": "dbus-daemon", "dbus-daemon": "dbus-daemon",
    "dbus-send": "dbus-bin", "gdbus": "libglib2.0-bin", "dbus-launch": "dbus-x11",
    "reuse": "reuse",
}

# The commands these wrappers run are found after their own options.
WRAPPERS = {"env", "timeout", "exec", "command", "sudo", "nice", "time", "xargs", "prlimit",
            "unshare", "setsid", "nohup", "builtin"}
# Options of the wrappers that take a value.
WRAPPER_VALUE_OPTIONS = {"-u", "-s", "-k", "--signal", "--kill-after", "--unset", "-n", "--pid",
                         "--nofile", "--output", "--propagation"}
COMMAND_WORD = re.compile(r"^[A-Za-z_/][\w./+-]*$")


def shell_names():
    out = subprocess.run(["bash", "-c", "compgen -b; compgen -k"], capture_output=True,
                         text=True, check=True).stdout
    return set(out.split())


def without_heredocs(text):
    """The script with the bodies of here-documents left out (they are data)."""
    out, lines, i = [], text.split("\n"), 0
    while i < len(lines):
        line = lines[i]
        out.append(line)
        m = re.search(r"<<-?\s*(['\"]?)(\w+)\1", line)
        i += 1
        if m and "<<<" not in line[m.start():m.start() + 3]:
            end = m.group(2)
            while i < len(lines) and lines[i].strip() != end:
                i += 1
            i += 1
    return "\n".join(out)


def segments(text):
    """Splits shell text into simple commands: at unquoted newlines, ; | & ( ) and
    at standalone { }, and takes $(...) and `...` apart as commands of their own.
    A segment ended by a ')' that opens nothing is a case pattern and is dropped."""
    result, current, depth = [], [], 0
    i, n = 0, len(text)

    def flush(pattern=False):
        seg = "".join(current).strip()
        current.clear()
        if seg and not pattern:
            result.append(seg)

    def skip_quoted(j, quote):
        # Returns the index past the closing quote; collects $( ) inside "..." too.
        k = j + 1
        while k < n and text[k] != quote:
            if quote == '"' and text[k] == "\\":
                k += 2
                continue
            if quote == '"' and text.startswith("$(", k) and not text.startswith("$((", k):
                end = matching(k + 1)
                result.extend(segments(text[k + 2:end]))
                k = end + 1
                continue
            if quote == '"' and text[k] == "`":
                end = text.index("`", k + 1)
                result.extend(segments(text[k + 1:end]))
                k = end + 1
                continue
            k += 1
        return k + 1

    def matching(j):
        # j at '(' ; the index of its ')' with quotes respected.
        level, k = 0, j
        while k < n:
            c = text[k]
            if c in "'\"":
                k = skip_quoted(k, c)
                continue
            if c == "\\":
                k += 2
                continue
            if c == "(":
                level += 1
            elif c == ")":
                level -= 1
                if level == 0:
                    return k
            k += 1
        return n - 1

    while i < n:
        c = text[i]
        at_word_start = i == 0 or text[i - 1] in " \t\n;|&()"
        if c == "\\" and i + 1 < n:
            current.append(" " if text[i + 1] == "\n" else text[i:i + 2])
            i += 2
        elif c == "#" and at_word_start:
            while i < n and text[i] != "\n":
                i += 1
        elif c in "'\"":
            end = skip_quoted(i, c)
            current.append(text[i:end])
            i = end
        elif text.startswith("$((", i) or (c == "(" and text.startswith("((", i)):
            end = matching(i + (1 if c == "$" else 0))
            current.append("0")  # arithmetic: no commands inside
            i = end + 1
        elif text.startswith("$(", i):
            end = matching(i + 1)
            result.extend(segments(text[i + 2:end]))
            current.append("x")
            i = end + 1
        elif text.startswith("${", i):
            level, k = 0, i + 1
            while k < n:
                level += text[k] == "{"
                level -= text[k] == "}"
                if level == 0:
                    break
                k += 1
            current.append(text[i:k + 1])
            i = k + 1
        elif c == "`":
            end = text.index("`", i + 1)
            result.extend(segments(text[i + 1:end]))
            current.append("x")
            i = end + 1
        elif c in "{}" and at_word_start and (i + 1 == n or text[i + 1] in " \t\n;"):
            flush()
            i += 1
        elif c == "(" and i > 0 and text[i - 1] == "=":
            end = matching(i)
            current.append("()")  # an array's items, data
            i = end + 1
        elif c == "(":
            flush()
            depth += 1
            i += 1
        elif c == ")":
            flush(pattern=depth == 0)
            depth = max(depth - 1, 0)
            i += 1
        elif c == "&" and (text[i - 1:i] in ("<", ">") or text[i + 1:i + 2] == ">"):
            current.append(c)  # a redirection: >&2, &>file
            i += 1
        elif c in "\n;|&":
            flush()
            i += 1
        else:
            current.append(c)
            i += 1
    flush()
    return result


def commands_of(segment):
    """The command a simple command runs (and those run by wrappers and by a
    trap or bash -c string in it)."""
    try:
        words = shlex.split(segment, posix=True)
    except ValueError:
        words = segment.split()
    found = []
    i = 0
    while i < len(words) and re.match(r"^\w+(\[[^]]*\])?\+?=", words[i]):
        i += 1  # assignments
    while i < len(words) and re.match(r"^\d*[<>]", words[i]):
        i += 2 if re.match(r"^\d*[<>]+&?$", words[i]) else 1  # leading redirections
    while i < len(words) and words[i] in {"!", "then", "do", "else", "elif", "if", "while",
                                          "until", "time"}:
        i += 1
    if i >= len(words) or words[i] in {"for", "case", "select", "function", "in"}:
        return found
    word = words[i]
    if re.match(r"^\$\{\w+\[@\]\}$", word) and i + 1 < len(words):
        word = words[i + 1]  # a prefix held in an array, such as "${sudo[@]}" apt-get
        i += 1
    if word.startswith("$") or not COMMAND_WORD.match(word):
        return found
    rest = words[i + 1:]
    if word == "command" and rest[:1] in (["-v"], ["-V"]):
        return found  # only asks whether it is there
    found.append(word)
    if word in WRAPPERS:
        j = 0
        while j < len(rest):
            a = rest[j]
            if a in WRAPPER_VALUE_OPTIONS:
                j += 2
            elif a.startswith("-") or re.match(r"^\w+=", a) or re.match(r"^[\d.]+[smhd]?$", a):
                j += 1
            else:
                break
        if j < len(rest):
            found.extend(commands_of(shlex.join(rest[j:])))
    if word == "trap" and rest:
        for seg in segments(rest[0]):
            found.extend(commands_of(seg))
    if word in {"bash", "sh"} and len(rest) >= 2 and rest[0] == "-c":
        for seg in segments(rest[1]):
            found.extend(commands_of(seg))
    return found


def scanned_files(top):
    files = [os.path.join(top, "scripts", f) for f in sorted(os.listdir(os.path.join(top, "scripts")))]
    for root, _, names in os.walk(os.path.join(top, "bench")):
        files.extend(os.path.join(root, f) for f in sorted(names) if f == "run" or f.endswith(".sh"))
    for root, _, names in os.walk(os.path.join(top, "tests")):
        files.extend(os.path.join(root, f) for f in sorted(names) if f.endswith(".sh"))
    return [f for f in files if os.path.isfile(f)]


def cmake_commands(top):
    """The programs the build's CMakeLists.txt files run by name (COMMAND x),
    its own targets aside: {command: file}."""
    files = []
    for root, dirs, names in os.walk(top):
        dirs[:] = [d for d in dirs if not d.startswith(".") and d != "build"]
        files.extend(os.path.join(root, f) for f in names if f == "CMakeLists.txt")
    texts = {f: open(f, encoding="utf-8").read() for f in sorted(files)}
    targets = set()
    for text in texts.values():
        targets.update(re.findall(r"add_(?:executable|custom_target|library)\(\s*([\w.+-]+)", text))
    found = {}
    for f, text in texts.items():
        for cmd in re.findall(r"\bCOMMAND\s+([A-Za-z/][\w./+-]*)", text):
            if cmd not in targets:
                found.setdefault(cmd, os.path.relpath(f, top))
    return found


def package_lists(top):
    """The packages of BUILD_PACKAGES and of TEST_PACKAGES."""
    out = subprocess.run(
        ["bash", "-c", 'source "$1"; echo "${BUILD_PACKAGES[*]}"; echo "${TEST_PACKAGES[*]}"',
         "lists", os.path.join(top, "scripts", "common.sh")],
        capture_output=True, text=True, check=True).stdout.split("\n")
    return set(out[0].split()), set(out[1].split())


def required_tools(path, texts, seen=None):
    """The commands a test script checks with require_tool, itself or in what it sources."""
    seen = seen or set()
    if path in seen or path not in texts:
        return set()
    seen.add(path)
    text = texts[path]
    tools = {cmd for cmd, _ in re.findall(r"^\s*require_tool\s+(\S+)\s+(\S+)", text, re.M)}
    for rel in re.findall(r'^\s*(?:source|\.)\s+"\$\(dirname "\$0"\)/([^"]+)"', text, re.M):
        tools |= required_tools(os.path.normpath(os.path.join(os.path.dirname(path), rel)), texts,
                                seen)
    return tools


def is_base(package):
    """Essential or required in Debian, by the installed or the available record;
    apt, which installs everything else, is on any machine the scripts can use."""
    if package == "apt":
        return True
    for query in (["dpkg-query", "-W", "-f=${Essential} ${Priority}\n", package],
                  ["apt-cache", "show", "--no-all-versions", package]):
        try:
            out = subprocess.run(query, capture_output=True, text=True).stdout
        except FileNotFoundError:
            continue
        if re.search(r"^(yes|Essential: yes)\b|\brequired\b|^Priority: required", out, re.M):
            return True
        if out.strip():
            return False
    return False


def dependencies(package):
    """The packages an installed package (pre-)depends on directly: a
    metapackage's command comes from one of them."""
    out = subprocess.run(["dpkg-query", "-W", "-f=${Pre-Depends},${Depends}", package],
                         capture_output=True, text=True).stdout
    return {re.split(r"[\s:(]", alt.strip())[0] for dep in out.split(",") for alt in dep.split("|")
            if alt.strip()}


def owner(command):
    """The package dpkg names for an installed command, or None if it is not installed."""
    path = command if command.startswith("/") else None
    if path is None:
        found = subprocess.run(["bash", "-c", 'type -P "$1"', "type", command],
                               capture_output=True, text=True).stdout.strip()
        path = found or None
    if not path or not os.path.exists(path):
        return None
    candidates = {path, os.path.realpath(path)}
    # Debian 12 has merged /usr: dpkg may know the file under /bin or /usr/bin.
    for p in list(candidates):
        if p.startswith("/usr/"):
            candidates.add(p[4:])
        else:
            candidates.add("/usr" + p)
    for p in sorted(candidates):
        out = subprocess.run(["dpkg", "-S", p], capture_output=True, text=True).stdout
        for line in out.splitlines():
            if line.endswith(": " + p) and not line.startswith("diversion"):
                return {pkg.strip() for pkg in line.split(":")[0].split(",")}
    return set()


# Shell text -> the commands the scan must find in it, in order.
SCAN_CASES = [
    ("x=$(foo a | bar -q)", ["foo", "bar"]),
    ("if ! baz; then qux >&2; fi", ["baz", "qux"]),
    ("timeout 10 xdotool search --sync", ["timeout", "xdotool"]),
    ("env -u DISPLAY A=1 prog --x", ["env", "prog"]),
    ("case $a in\n  tivolan:*) ;;\n  TERM) zap 1 ;;\nesac", ["zap"]),
    ('echo "at $(date +%s) now"', ["date", "echo"]),
    ("n=$((limit * 20)); (( n > 2 )) && m", ["m"]),
    ("cmd 2>&1 | other &>/dev/null", ["cmd", "other"]),
    ("trap 'rm -rf \"$tmp\"; gone' EXIT", ["trap", "rm", "gone"]),
    ("# foo bar don't\n  real # trailing words", ["real"]),
    ("A=(x y\n   z)\nB+=(\"$p\")", []),
    ("command -v sudo >/dev/null || w", ["w"]),
    ('"${sudo[@]}" apt-get update', ["apt-get"]),
    ("cat <<'END'\nfoo bar\nEND\nbaz", ["cat", "baz"]),
    ("read -r a <<<\"$b\"; c", ["read", "c"]),
    ("f() { inner a; }\n{ grouped; }", ["f", "inner", "grouped"]),
    ("bash -c 'one; two'", ["bash", "one", "two"]),
    ("for p in a b; do kill $p; done", ["kill"]),
    ("[ -x /usr/bin/convert ] && /usr/bin/convert a b", ["/usr/bin/convert"]),
    ('"$program" --flag "$@"', []),
]


def self_test():
    failures = 0
    keywords = set(subprocess.run(["bash", "-c", "compgen -k"], capture_output=True, text=True,
                                  check=True).stdout.split())
    for text, expected in SCAN_CASES:
        got = [c for seg in segments(without_heredocs(text)) for c in commands_of(seg)
               if c not in keywords]
        if got != expected:
            failures += 1
            print(f"FAIL: {text!r}: found {got}, expected {expected}")
    print(f"{len(SCAN_CASES) - failures} of {len(SCAN_CASES)} scan cases hold")
    return 1 if failures else 0


def main():
    if sys.argv[1] == "--self-test":
        return self_test()
    top = os.path.abspath(sys.argv[1])
    builtins = shell_names()
    files = scanned_files(top)
    texts = {f: without_heredocs(open(f, encoding="utf-8").read()) for f in files}
    functions = set()
    for text in texts.values():
        functions.update(re.findall(r"^\s*(?:function\s+)?([\w-]+)\s*\(\)", text, re.M))
    problems = []
    used = {}
    used_by = {}
    for f, text in texts.items():
        for seg in segments(text):
            for cmd in commands_of(seg):
                if cmd in builtins or cmd in functions:
                    continue
                used.setdefault(cmd, os.path.relpath(f, top))
                used_by.setdefault(f, set()).add(cmd)
    for cmd, where in cmake_commands(top).items():
        used.setdefault(cmd, where)
    build_list, test_list = package_lists(top)
    lists = build_list | test_list
    # A test that runs a tool only the test command installs says so in one
    # line when it is missing, before anything else fails.
    tests_dir = os.path.join(top, "tests") + os.sep
    for f, cmds in sorted(used_by.items()):
        if not f.startswith(tests_dir):
            continue
        checked = required_tools(f, texts)
        for cmd in sorted(cmds):
            package = PACKAGES.get(cmd)
            if package in test_list and package not in build_list and cmd not in checked:
                problems.append(f"{os.path.relpath(f, top)}: runs '{cmd}' ({package}) "
                                f"without require_tool {cmd} {package}")
    for cmd, where in sorted(used.items()):
        package = PACKAGES.get(cmd)
        if package is None:
            problems.append(f"{where}: '{cmd}' runs, but no package for it is known here")
            continue
        if package not in lists and not is_base(package):
            problems.append(f"{where}: '{cmd}' comes from {package}, which scripts/common.sh "
                            f"does not install and the base system lacks")
        owners = owner(cmd)
        if owners and not owners & ({package} | dependencies(package)):
            problems.append(f"'{cmd}' is installed from {', '.join(sorted(owners))}, "
                            f"not from {package}")
    for f, text in texts.items():
        for cmd, package in re.findall(r"^\s*require_tool\s+(\S+)\s+(\S+)", text, re.M):
            if PACKAGES.get(cmd) != package:
                problems.append(f"{os.path.relpath(f, top)}: require_tool {cmd} {package}, "
                                f"but the table says {PACKAGES.get(cmd)}")
    print(f"{len(used)} outside commands in {len(files)} scripts:", " ".join(sorted(used)))
    for p in problems:
        print("FAIL:", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
