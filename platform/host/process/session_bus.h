// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Keeps Qt off a session bus that accepts connections and never answers,
// which would block the first window in Qt's accessibility bridge for good.
#pragma once

#include <chrono>

namespace platform::host {

// How long a session bus has to answer the whole handshake, every entry of
// its address tried included.
inline constexpr std::chrono::milliseconds kSessionBusWait{1500};

// To be called before Qt starts. The session bus (DBUS_SESSION_BUS_ADDRESS,
// else $XDG_RUNTIME_DIR/bus where it exists, else autolaunch) is tried as
// libdbus tries it, entry by entry: unix path or abstract name, and a bus
// program (unixexec, started with a socket for its input and output and
// ended after), up to the answer to Hello; tcp and nonce-tcp up to the first
// answer to the credentials mechanism (a bus there refuses it, and libdbus
// goes on with another); autolaunch as the bus dbus-launch already runs for
// the X display, without starting one. Where one accepts a connection, or
// would once its backlog has room, and then leaves a step unanswered until
// Wait has passed (the name lookup included), DBUS_SESSION_BUS_ADDRESS is
// pointed at an address that fails at once, so the program goes on without
// the bus (the caller says so). Where autolaunch finds a bus, libdbus is
// sent straight to it; where libdbus's own autolaunch finds none, none is
// started (a new bus serves no screen reader, and would outlive the
// program): the program goes on without one, quietly. A bus that answers,
// refuses or closes, and a transport not probed here, is left as it is.
// Whether a silent bus was avoided.
bool AvoidSilentSessionBus(std::chrono::milliseconds Wait = kSessionBusWait);

}  // namespace platform::host
