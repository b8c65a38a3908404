// Keeps Qt off a session bus that accepts connections and never answers,
// which would block the first window in Qt's accessibility bridge for good.
#pragma once

#include <chrono>

namespace platform {

// How long a session bus has to answer the whole handshake, every entry of
// its address tried included.
inline constexpr std::chrono::milliseconds kSessionBusWait{1500};

// To be called before Qt starts. The session bus (DBUS_SESSION_BUS_ADDRESS,
// or $XDG_RUNTIME_DIR/bus when that is not set) is tried as libdbus tries it,
// entry by entry: unix path or abstract name up to the answer to Hello; tcp
// and nonce-tcp up to the first answer to the credentials mechanism (a bus
// there refuses it, and libdbus goes on with another). Where one accepts a
// connection, or would once its backlog has room, and then leaves a step
// unanswered until Wait has passed (the name lookup included),
// DBUS_SESSION_BUS_ADDRESS is pointed at an address that fails at once, so
// the program goes on without the bus (the caller says so). A bus that
// answers, refuses or closes, and a transport not probed here (unixexec,
// autolaunch), is left as it is. Whether it was avoided.
bool AvoidSilentSessionBus(std::chrono::milliseconds Wait = kSessionBusWait);

}  // namespace platform
