// Keeps Qt off a session bus that accepts connections and never answers,
// which would block the first window in Qt's accessibility bridge for good.
#pragma once

#include <chrono>

namespace platform {

// How long a session bus has to answer the first line of its handshake.
inline constexpr std::chrono::milliseconds kSessionBusWait{1500};

// To be called before Qt starts. If the session bus (DBUS_SESSION_BUS_ADDRESS,
// or $XDG_RUNTIME_DIR/bus when that is not set) is a unix socket that accepts
// a connection but does not answer the authentication request within Wait,
// points DBUS_SESSION_BUS_ADDRESS at an address that fails at once, so the
// program goes on without the bus (the caller says so). A bus that answers,
// refuses or is not a unix socket is left as it is. Whether it was avoided.
bool AvoidSilentSessionBus(std::chrono::milliseconds Wait = kSessionBusWait);

}  // namespace platform
