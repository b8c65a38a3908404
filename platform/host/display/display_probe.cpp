// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// One request to the display server with a deadline: a Wayland display sync,
// an X connection setup.
#include "display/display_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "display/socket_wait.h"

namespace platform::host {

namespace {

using Clock = SteadyClock;

// What connecting came to: a connection, nobody there, or one that never
// completes (a full backlog) until the deadline.
enum class Connect { Done, Absent, Silent };

Connect connectUnix(const Socket& s, std::string_view path, bool abstract,
                    Clock::time_point deadline) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    if (path.empty() || path.size() + offset >= sizeof where.sun_path) return Connect::Absent;
    std::memcpy(where.sun_path + offset, path.data(), path.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               path.size() + (abstract ? 0 : 1));
    for (;;) {
        if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&where), length) == 0)
            return Connect::Done;
        if (errno == EINTR) continue;
        // A unix socket whose backlog is full refuses for now; the library
        // would block there.
        if (errno != EAGAIN) return Connect::Absent;
        if (Clock::now() >= deadline) return Connect::Silent;
        ::poll(nullptr, 0, 10);
    }
}

// Sends all of Bytes before the deadline; false where the peer is gone or
// does not read.
bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline, bool& Late) {
    while (!bytes.empty()) {
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitReady(fd, POLLOUT, deadline)) {
                Late = true;
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// Reads exactly Size bytes before the deadline: Answered, or Silent (late),
// or Closed (the peer ended the connection first).
DisplayAnswer readExactly(int fd, char* into, std::size_t size, Clock::time_point deadline) {
    std::size_t got = 0;
    while (got < size) {
        if (!WaitReady(fd, POLLIN, deadline)) return DisplayAnswer::Silent;
        const auto n = ::recv(fd, into + got, size - got, MSG_DONTWAIT);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            return DisplayAnswer::Closed;
        }
    }
    return DisplayAnswer::Answered;
}

std::uint32_t word(const char* bytes) {
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// wl_display.sync(new id 2) on a fresh connection, then its wl_callback.done
// and wl_display.delete_id(2): read whole, so that a connection handed over
// stays at a message boundary, with id 2 free again.
DisplayAnswer waylandSync(int fd, Clock::time_point deadline) {
    constexpr std::uint32_t kDisplay = 1, kCallback = 2, kMessage = 12;
    const std::uint32_t request[] = {kDisplay, kMessage << 16 | 0, kCallback};
    bool late = false;
    if (!sendAll(fd, {reinterpret_cast<const char*>(request), sizeof request}, deadline, late))
        return late ? DisplayAnswer::Silent : DisplayAnswer::Closed;
    bool done = false, deleted = false;
    while (!done || !deleted) {
        char message[kMessage];
        if (const DisplayAnswer a = readExactly(fd, message, 8, deadline);
            a != DisplayAnswer::Answered)
            return a;
        const std::uint32_t object = word(message), sizeAndOpcode = word(message + 4);
        // Only these two events of 12 bytes are an answer to the sync; an
        // error event, or anything else, is not.
        if (sizeAndOpcode >> 16 != kMessage) return DisplayAnswer::Garbage;
        if (const DisplayAnswer a = readExactly(fd, message + 8, 4, deadline);
            a != DisplayAnswer::Answered)
            return a;
        const std::uint32_t opcode = sizeAndOpcode & 0xffff;
        if (object == kCallback && opcode == 0 && !done) {
            done = true;
        } else if (object == kDisplay && opcode == 1 && word(message + 8) == kCallback &&
                   !deleted) {
            deleted = true;
        } else {
            return DisplayAnswer::Garbage;
        }
    }
    return DisplayAnswer::Answered;
}

// The connection setup of X11 with no authorisation (little-endian, 11.0):
// a server answers it with Success, Failed or Authenticate, all an answer.
DisplayAnswer x11Setup(int fd, Clock::time_point deadline) {
    const char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool late = false;
    if (!sendAll(fd, {request, sizeof request}, deadline, late))
        return late ? DisplayAnswer::Silent : DisplayAnswer::Closed;
    char header[8];
    const DisplayAnswer answer = readExactly(fd, header, sizeof header, deadline);
    if (answer != DisplayAnswer::Answered) return answer;
    return header[0] >= 0 && header[0] <= 2 ? DisplayAnswer::Answered : DisplayAnswer::Garbage;
}

Socket unixSocket() {
    return Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

}  // namespace

DisplayProbe ProbeWayland(std::chrono::milliseconds Wait) {
    const Clock::time_point deadline = Clock::now() + Wait;
    DisplayProbe probe;
    if (const char* handed = std::getenv("WAYLAND_SOCKET"); handed && *handed) {
        probe.Name = std::string("WAYLAND_SOCKET=") + handed;
        char* end = nullptr;
        errno = 0;
        const long fd = std::strtol(handed, &end, 10);
        struct stat info {};
        int type = 0;
        socklen_t size = sizeof type;
        sockaddr_storage peer{};
        socklen_t peerSize = sizeof peer;
        if (errno != 0 || *end || fd < 0 || fd > 1 << 20 ||
            ::fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode) ||
            ::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TYPE, &type, &size) != 0 ||
            type != SOCK_STREAM ||
            ::getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) !=
                0) {
            probe.Answer = DisplayAnswer::NotSocket;
            return probe;
        }
        probe.Answer = waylandSync(static_cast<int>(fd), deadline);
        return probe;
    }
    const char* display = std::getenv("WAYLAND_DISPLAY");
    probe.Name = display && *display ? display : "wayland-0";
    std::string path = probe.Name;
    if (path.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (!runtime || !*runtime) return probe;  // libwayland refuses: Qt says so
        path = std::string(runtime) + "/" + path;
    }
    const Socket s = unixSocket();
    if (s.fd() < 0) return probe;
    switch (connectUnix(s, path, false, deadline)) {
        case Connect::Absent:
            return probe;
        case Connect::Silent:
            probe.Answer = DisplayAnswer::Silent;
            return probe;
        case Connect::Done:
            break;
    }
    probe.Answer = waylandSync(s.fd(), deadline);
    return probe;
}

DisplayProbe ProbeX11(const char* Display, std::chrono::milliseconds Wait) {
    const Clock::time_point deadline = Clock::now() + Wait;
    DisplayProbe probe;
    if (!Display) Display = std::getenv("DISPLAY");
    if (!Display || !*Display) return probe;
    probe.Name = Display;
    char* host = nullptr;
    int number = 0;
    if (!xcb_parse_display(Display, &host, &number, nullptr)) return probe;
    const std::string hostName = host ? host : "";
    std::free(host);
    // Where libxcb connects: a socket path given as the display, or the local
    // socket of the display's number (its abstract name first, as libxcb
    // tries it on Linux); a host name means TCP.
    std::pair<std::string, bool> places[2];
    std::size_t count = 0;
    if (!hostName.empty() && hostName.front() == '/') {
        places[count++] = {hostName, false};
    } else if (hostName.empty() || hostName == "unix") {
        const std::string local = "/tmp/.X11-unix/X" + std::to_string(number);
        places[count++] = {local, true};
        places[count++] = {local, false};
    } else {
        probe.Answer = DisplayAnswer::NotAsked;
        return probe;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Socket s = unixSocket();
        if (s.fd() < 0) return probe;
        const Connect c = connectUnix(s, places[i].first, places[i].second, deadline);
        if (c == Connect::Absent) continue;
        if (c == Connect::Silent) {
            probe.Answer = DisplayAnswer::Silent;
            return probe;
        }
        probe.Answer = x11Setup(s.fd(), deadline);
        return probe;
    }
    return probe;
}

std::string DisplayProblem(const DisplayProbe& Probe, bool Wayland) {
    const std::string who =
        Wayland ? "the Wayland compositor at " + Probe.Name : "the X server at " + Probe.Name;
    const std::string seconds =
        std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kDisplayWait).count());
    switch (Probe.Answer) {
        case DisplayAnswer::Silent:
            return who + " does not answer (waited " + seconds + " s)";
        case DisplayAnswer::Closed:
            return who + " closed the connection before it answered";
        case DisplayAnswer::Garbage:
            return who + " answers with something that is not the " +
                   (Wayland ? "Wayland" : "X11") + " protocol";
        case DisplayAnswer::NotSocket:
            return Probe.Name + " names no connection to a Wayland compositor";
        case DisplayAnswer::Answered:
        case DisplayAnswer::Absent:
        case DisplayAnswer::NotAsked:
            break;
    }
    return {};
}

}  // namespace platform::host
