// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Asks the display server for one answer, on a connection of its own and with
// a deadline, before Qt (or libxcb) connects to it without one: a Wayland
// compositor or an X server that accepts connections and never answers would
// hold the program before its first window for good.
#pragma once

#include <chrono>
#include <string>

namespace platform::host {

// How long a compositor or an X server has to answer one request.
inline constexpr std::chrono::milliseconds kDisplayWait{5000};

// What a display server did with the one request.
enum class DisplayAnswer {
    Answered,   // as the protocol says
    Absent,     // no server there (nothing listens, or no such socket): Qt says so itself
    Silent,     // accepted, and left the request unanswered until the deadline
    Closed,     // accepted, and closed before it answered
    Garbage,    // answered what the protocol does not
    NotSocket,  // WAYLAND_SOCKET names no connected socket
    NotAsked    // a display over TCP: left to libxcb
};

struct DisplayProbe {
    DisplayAnswer Answer = DisplayAnswer::Absent;
    std::string Name;  // the display as the message names it
};

// The compositor libwayland would connect to: WAYLAND_SOCKET (a connection the
// parent handed over, asked in place and left as the compositor's answer
// leaves it), else WAYLAND_DISPLAY (wayland-0 when unset) in XDG_RUNTIME_DIR,
// or an absolute path. A display sync is sent, and its callback and the
// callback's deletion must come back, and nothing else.
DisplayProbe ProbeWayland(std::chrono::milliseconds Wait = kDisplayWait);

// The X server libxcb would connect to for Display (DISPLAY when null): over
// a local socket (the abstract name, then the file, or a socket path given
// as the display) a connection setup with no authorisation is sent, and any
// answer counts (one refused for want of a cookie too). A display over TCP is
// left to libxcb: NotAsked.
DisplayProbe ProbeX11(const char* Display = nullptr, std::chrono::milliseconds Wait = kDisplayWait);

// The line that says why a window cannot be opened on Probe's display, where
// Probe is Silent, Closed, Garbage or NotSocket; empty otherwise.
std::string DisplayProblem(const DisplayProbe& Probe, bool Wayland);

}  // namespace platform::host
