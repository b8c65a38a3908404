#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# A display server that is no server: it listens on the unix socket PATH and
# treats every connection as MODE says, until it is ended. PATH "x11" is the
# local socket of an X display not in use (its abstract name, as libxcb tries
# it first), whose number is printed once it listens.
#   silent   accepts and never reads or answers
#   close    accepts, reads the first request, and closes
#   garbage  answers the first request with bytes of no protocol
#   header   answers one Wayland message header, then nothing
#   once     answers a Wayland display sync on the first connection as a
#            compositor does, and closes every later one once it has read
#            from it (a compositor gone just after the client connected); a
#            connection handed over is closed at its next request
# With --handed MODE COMMAND..., it makes a connected pair instead, runs
# COMMAND with one end as WAYLAND_SOCKET (its number in the environment), and
# serves the other end alone as MODE says; with --handed connect=PATH, the
# connection handed over is one to the real server at PATH, and the command
# takes this process over (exec). Otherwise it exits with the command's code.
import os
import signal
import socket
import struct
import subprocess
import sys
import threading


def answer_sync(conn):
    data = b""
    while len(data) < 12:
        chunk = conn.recv(12 - len(data))
        if not chunk:
            return False
        data += chunk
    _, _, new_id = struct.unpack("<III", data)
    conn.sendall(struct.pack("<III", new_id, 12 << 16 | 0, 1) + struct.pack("<III", 1, 12 << 16 | 1, new_id))
    return True


def serve(conn, mode, first, keep, handed=False):
    if mode == "silent":
        keep.append(conn)
        return
    if mode == "once" and first:
        answer_sync(conn)
        if not handed:
            keep.append(conn)
            return
    try:
        conn.recv(4096)
        if mode == "garbage":
            conn.sendall(b"HTTP/1.0 400 Bad Request\r\n\r\n")
            keep.append(conn)
        elif mode == "header":
            conn.sendall(struct.pack("<II", 2, 64 << 16))
            keep.append(conn)
        else:
            conn.close()
    except OSError:
        pass


def main():
    args = sys.argv[1:]
    keep = []
    if args[0] == "--handed":
        mode, command = args[1], args[2:]
        if mode.startswith("connect="):
            # Nothing to serve: the command takes this process over.
            theirs = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            theirs.connect(mode[len("connect="):])
            os.set_inheritable(theirs.fileno(), True)
            signal.signal(signal.SIGPIPE, signal.SIG_DFL)
            os.execvpe(command[0], command, dict(os.environ, WAYLAND_SOCKET=str(theirs.fileno())))
        else:
            ours, theirs = socket.socketpair()
        os.set_inheritable(theirs.fileno(), True)
        env = dict(os.environ, WAYLAND_SOCKET=str(theirs.fileno()))
        child = subprocess.Popen(command, env=env, pass_fds=[theirs.fileno()])
        theirs.close()
        if ours:
            threading.Thread(target=serve, args=(ours, mode, True, keep, True), daemon=True).start()
        sys.exit(child.wait())
    path, mode = args
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    if path == "x11":
        for number in range(4100, 4400):
            try:
                listener.bind("\0/tmp/.X11-unix/X%d" % number)
                break
            except OSError:
                continue
        listener.listen(16)
        print(number, flush=True)
    else:
        listener.bind(path)
        listener.listen(16)
    first = True
    while True:
        conn, _ = listener.accept()
        serve(conn, mode, first, keep)
        first = False


if __name__ == "__main__":
    main()
