#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# A test helper: a session bus that accepts connections on the unix socket
# $1 and never answers. Prints "listening" once it does, then "connection"
# for each client it keeps waiting.
import socket
import sys

server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(sys.argv[1])
server.listen(16)
print("listening", flush=True)
clients = []
while True:
    client, _ = server.accept()
    clients.append(client)  # held open, never read or written
    print("connection", flush=True)
