#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Tivolan developers
# SPDX-License-Identifier: MIT
# Runs COMMAND (exec: it keeps this process) with stderr a pipe whose reader
# is gone, and SIGPIPE at its default, as a shell leaves it (Python ignores
# it, and an ignored signal stays ignored across exec).
import os
import signal
import sys

signal.signal(signal.SIGPIPE, signal.SIG_DFL)
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 2)
os.close(writer)
os.execv(sys.argv[1], sys.argv[1:])
