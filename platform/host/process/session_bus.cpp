// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Probes the session bus with the D-Bus handshake, up to the answer to Hello,
// on a socket of its own and with a deadline, before Qt connects to it
// without one.
#include "process/session_bus.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "display/display.h"
#include "display/display_probe.h"
#include "display/socket_wait.h"

namespace platform::host {

namespace {

// What libdbus is given instead: an address of no known kind, refused at once.
constexpr const char* kNoBus = "disabled:";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A D-Bus address value with its %xx escapes undone.
std::string unescape(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = hexDigit(value[i + 1]);
            const int low = hexDigit(value[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += value[i];
    }
    return out;
}

// One entry of a bus address: its transport and its key=value pairs, unescaped.
struct Entry {
    std::string transport;
    std::vector<std::pair<std::string, std::string>> keys;

    const std::string* get(std::string_view key) const {
        for (const auto& [k, v] : keys)
            if (k == key) return &v;
        return nullptr;
    }
};

// The entries of an address as libdbus reads them, in the order it tries them.
std::vector<Entry> entriesOf(std::string_view address) {
    std::vector<Entry> entries;
    while (!address.empty()) {
        const auto semicolon = address.find(';');
        const std::string_view text = address.substr(0, semicolon);
        address = semicolon == std::string_view::npos ? std::string_view()
                                                      : address.substr(semicolon + 1);
        const auto colon = text.find(':');
        if (colon == std::string_view::npos) continue;
        Entry entry{std::string(text.substr(0, colon)), {}};
        std::string_view rest = text.substr(colon + 1);
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const std::string_view pair = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const auto equals = pair.find('=');
            if (equals == std::string_view::npos) continue;
            entry.keys.emplace_back(std::string(pair.substr(0, equals)),
                                    unescape(pair.substr(equals + 1)));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

using Clock = SteadyClock;

// What one entry's connection came to.
enum class Reach { Refused, Silent, Connected };

Reach connectTo(const Socket& s, const sockaddr* where, socklen_t length,
                Clock::time_point deadline) {
    if (s.fd() < 0) return Reach::Refused;
    for (;;) {
        if (::connect(s.fd(), where, length) == 0) return Reach::Connected;
        // A unix socket whose backlog is full refuses for now; libdbus would
        // wait there, so it is tried again until the deadline: silence.
        if (errno != EAGAIN) break;
        if (Clock::now() >= deadline) return Reach::Silent;
        ::poll(nullptr, 0, 10);
    }
    // A peer that never completes the connection is silence as well; a
    // refusal libdbus reports at once, and goes on to the next entry.
    if (errno != EINPROGRESS) return Reach::Refused;
    if (!WaitReady(s.fd(), POLLOUT, deadline)) return Reach::Silent;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        return Reach::Refused;
    return Reach::Connected;
}

Reach connectUnix(const Entry& entry, Socket& out, Clock::time_point deadline) {
    const std::string* path = entry.get("path");
    const std::string* abstract = entry.get("abstract");
    const std::string& name = path ? *path : *abstract;
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::size_t offset = abstract && !path ? 1 : 0;
    if (name.empty() || name.size() + offset >= sizeof where.sun_path) return Reach::Refused;
    std::memcpy(where.sun_path + offset, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (offset ? 0 : 1));
    out = Socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    return connectTo(out, reinterpret_cast<const sockaddr*>(&where), length, deadline);
}

// The addresses of Host and Port, looked up within the deadline: a name
// server that does not answer would hold libdbus as long. Null where there
// are none, or the deadline passed (then Late is set).
addrinfo* lookUp(const std::string& Host, const std::string& Port, int Family,
                 Clock::time_point deadline, bool& Late) {
    // Kept alive on the heap: a lookup that cannot be cancelled still writes
    // into them when it ends, so then they are left to it.
    struct Lookup {
        std::string host, port;
        addrinfo hints{};
        gaicb request{};
    };
    auto* lookup = new Lookup{Host, Port, {}, {}};
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->hints.ai_flags = AI_NUMERICSERV;
    lookup->hints.ai_family = Family;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = {&lookup->request};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete lookup;
        return nullptr;
    }
    int state = EAI_INPROGRESS;
    while ((state = ::gai_error(&lookup->request)) == EAI_INPROGRESS) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait{static_cast<time_t>(ns / 1'000'000'000),
                            static_cast<long>(ns % 1'000'000'000)};
        ::gai_suspend(list, 1, &wait);
    }
    if (state == EAI_INPROGRESS) {
        Late = true;
        if (::gai_cancel(&lookup->request) != EAI_CANCELED) return nullptr;  // left to it
        delete lookup;
        return nullptr;
    }
    addrinfo* found = state == 0 ? lookup->request.ar_result : nullptr;
    delete lookup;
    return found;
}

Reach connectTcp(const Entry& entry, Socket& out, Clock::time_point deadline) {
    const std::string* host = entry.get("host");
    const std::string* port = entry.get("port");
    const std::string* family = entry.get("family");
    int wanted = AF_UNSPEC;
    if (family && *family == "ipv4") {
        wanted = AF_INET;
    } else if (family && *family == "ipv6") {
        wanted = AF_INET6;
    } else if (family) {
        return Reach::Refused;  // libdbus refuses a family it does not know
    }
    if (!port) return Reach::Refused;
    bool late = false;
    addrinfo* found = lookUp(host ? *host : "localhost", *port, wanted, deadline, late);
    if (!found) return late ? Reach::Silent : Reach::Refused;
    Reach reach = Reach::Refused;
    for (const addrinfo* a = found; a && reach == Reach::Refused; a = a->ai_next) {
        out = Socket(::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        reach = connectTo(out, a->ai_addr, a->ai_addrlen, deadline);
    }
    ::freeaddrinfo(found);
    return reach;
}

// The 16 bytes of a nonce-tcp server's nonce file, read without waiting (the
// file could be a pipe nobody writes); empty where it has none.
std::string nonceOf(const std::string* File) {
    if (!File) return {};
    const int fd = ::open(File->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    char bytes[16];
    std::string nonce;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        ::read(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes))
        nonce.assign(bytes, sizeof bytes);
    ::close(fd);
    return nonce;
}

// The message every bus answers once authenticated: org.freedesktop.DBus.Hello,
// a method call with no body, little-endian, serial 1.
std::string helloMessage() {
    std::string m = {'l', 1, 0, 1};
    const auto u32 = [&m](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) m += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    const auto align = [&m](std::size_t to) {
        while (m.size() % to) m += '\0';
    };
    u32(0);  // body length
    u32(1);  // serial
    const std::size_t arrayLength = m.size();
    u32(0);  // header fields' length, filled in below
    align(8);
    const std::size_t first = m.size();
    const auto field = [&](char code, char type, std::string_view value) {
        align(8);
        m += code;
        m += '\1';
        m += type;
        m += '\0';
        align(4);
        u32(static_cast<std::uint32_t>(value.size()));
        m += value;
        m += '\0';
    };
    field(1, 'o', "/org/freedesktop/DBus");
    field(6, 's', "org.freedesktop.DBus");
    field(2, 's', "org.freedesktop.DBus");
    field(3, 's', "Hello");
    const auto length = static_cast<std::uint32_t>(m.size() - first);
    for (int i = 0; i < 4; ++i)
        m[arrayLength + static_cast<std::size_t>(i)] =
            static_cast<char>((length >> (8 * i)) & 0xff);
    align(8);
    return m;
}

// What sending came to: all sent, the peer gone (libdbus finds that out at
// once), or the deadline passed with the peer not reading.
enum class Sent { All, Failed, Late };

Sent sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!WaitReady(fd, POLLOUT, deadline)) return Sent::Late;
        } else {
            return Sent::Failed;
        }
    }
    return Sent::All;
}

// What the bus did with the handshake: answered it (or closed, or refused
// it: libdbus finds that out at once), or left it waiting past the deadline.
enum class Handshake { Answered, Silent };

Handshake handshake(int fd, std::string_view nonce, Clock::time_point deadline) {
    // The credentials byte, then the request every bus answers at once.
    std::string auth(nonce);
    auth += '\0';
    auth += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        auth += hex;
    }
    auth += "\r\n";
    if (const Sent sent = sendAll(fd, auth, deadline); sent != Sent::All)
        return sent == Sent::Late ? Handshake::Silent : Handshake::Answered;
    std::string line;
    while (line.find("\r\n") == std::string::npos) {
        if (!WaitReady(fd, POLLIN, deadline)) return Handshake::Silent;
        char buffer[256];
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0 || line.size() > 4096) return Handshake::Answered;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    // Another answer (REJECTED, as a bus over tcp gives, or ERROR) is
    // libdbus's to deal with: it answered.
    if (!line.starts_with("OK ")) return Handshake::Answered;
    if (const Sent sent = sendAll(fd, "BEGIN\r\n" + helloMessage(), deadline); sent != Sent::All)
        return sent == Sent::Late ? Handshake::Silent : Handshake::Answered;
    return WaitReady(fd, POLLIN, deadline) ? Handshake::Answered : Handshake::Silent;
}

// A bus reached through a program of its own (unixexec): started as libdbus
// starts it, with a socket for its standard input and output; ended when
// the probe is done with it. Refused where it cannot be started.
class Spawned {
  public:
    Spawned(const Entry& entry, Socket& out) {
        const std::string* path = entry.get("path");
        if (!path || path->empty()) return;
        std::vector<std::string> args;
        const std::string* first = entry.get("argv0");
        args.push_back(first ? *first : *path);
        for (int i = 1;; ++i) {
            const std::string* arg = entry.get("argv" + std::to_string(i));
            if (!arg) break;
            args.push_back(*arg);
        }
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        Socket ours(ends[0]), theirs(ends[1]);
        // Ours alone does not block: the program's end is its own.
        if (::fcntl(ours.fd(), F_SETFL, ::fcntl(ours.fd(), F_GETFL) | O_NONBLOCK) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, theirs.fd(), STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, theirs.fd(), STDOUT_FILENO);
        // The program ignores SIGPIPE; the bus program gets it as usual.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        pid_t pid = -1;
        if (::posix_spawn(&pid, path->c_str(), &actions, &attributes, argv.data(), environ) == 0) {
            pid_ = pid;
            out = std::move(ours);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Spawned() {
        if (pid_ <= 0) return;
        // Asked to end, then made to: a program left waiting on its input
        // may not look at signals.
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 20 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            ::poll(nullptr, 0, 5);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;
    bool Started() const { return pid_ > 0; }

  private:
    pid_t pid_ = -1;
};

// The first line of File, or empty.
std::string firstLine(const char* File) {
    const int fd = ::open(File, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[128];
    const auto got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return {};
    std::string line(buffer, static_cast<std::size_t>(got));
    return line.substr(0, line.find('\n'));
}

// The address of the bus dbus-launch started for this X display, found as
// libdbus's autolaunch finds it (the owner of the selection
// _DBUS_SESSION_BUS_SELECTION_<user>_<machine id> holds it as its
// _DBUS_SESSION_BUS_ADDRESS), without starting one: empty where there is
// none, or no X display to ask. An X server that does not answer its
// connection by the deadline sets Silent: libdbus would wait for it for ever.
std::string autolaunchedBus(Clock::time_point deadline, bool& Silent) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return {};
    std::string machine = firstLine("/etc/machine-id");
    if (machine.empty()) machine = firstLine("/var/lib/dbus/machine-id");
    const passwd* user = ::getpwuid(::getuid());
    if (machine.empty() || !user) return {};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    switch (ProbeX11(display, std::max(left, std::chrono::milliseconds(0))).Answer) {
        case DisplayAnswer::Answered:
            break;
        // Over TCP the probe does not ask: libxcb does, as libdbus would.
        case DisplayAnswer::NotAsked:
            break;
        case DisplayAnswer::Absent:
            return {};
        case DisplayAnswer::Silent:
            Silent = true;
            return {};
        case DisplayAnswer::Closed:
        case DisplayAnswer::Garbage:
        case DisplayAnswer::NotSocket:
            return {};
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    std::string address;
    if (!xcb_connection_has_error(c)) {
        const std::string selectionName =
            "_DBUS_SESSION_BUS_SELECTION_" + std::string(user->pw_name) + "_" + machine;
        const std::vector<std::uint32_t> atoms =
            X11Atoms(c, {selectionName, "_DBUS_SESSION_BUS_ADDRESS"}, true);
        const xcb_atom_t selection = atoms[0], property = atoms[1];
        xcb_get_selection_owner_reply_t* owner =
            selection == XCB_ATOM_NONE
                ? nullptr
                : xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
        if (owner && owner->owner != XCB_WINDOW_NONE && property != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* value = xcb_get_property_reply(
                c, xcb_get_property(c, 0, owner->owner, property, XCB_ATOM_STRING, 0, 1024),
                nullptr);
            if (value && value->format == 8)
                address.assign(static_cast<const char*>(xcb_get_property_value(value)),
                               static_cast<std::size_t>(xcb_get_property_value_length(value)));
            std::free(value);
        }
        std::free(owner);
    }
    xcb_disconnect(c);
    return address;
}

// What the probe found of an address: a bus to leave to libdbus, one to keep
// Qt off (it leaves the handshake unanswered), or none at all where libdbus
// would start one of its own for nothing (see AvoidSilentSessionBus).
enum class Verdict { Leave, Silent, NoBus };

// What the bus at Address comes to, trying its entries as libdbus does: an
// entry refused sends it to the next. Silent where one accepts a connection
// and then leaves the handshake unanswered until the deadline. An autolaunch
// entry is the bus dbus-launch already runs for the display, whose address
// goes to Found; where it runs none, it is NoBus if Implicit (libdbus's own
// choice), else libdbus's to start as asked.
Verdict probe(std::string_view address, Clock::time_point deadline, bool Implicit,
              std::string& Found) {
    for (const Entry& entry : entriesOf(address)) {
        Socket s;
        Reach reach = Reach::Refused;
        std::string nonce;
        std::optional<Spawned> program;
        if (entry.transport == "unix") {
            // Without a path or an abstract name libdbus refuses the entry.
            if (!entry.get("path") && !entry.get("abstract")) continue;
            reach = connectUnix(entry, s, deadline);
        } else if (entry.transport == "tcp") {
            reach = connectTcp(entry, s, deadline);
        } else if (entry.transport == "nonce-tcp") {
            // The server wants the 16 bytes of its nonce file first.
            nonce = nonceOf(entry.get("noncefile"));
            if (nonce.empty()) continue;  // libdbus fails on the entry too
            reach = connectTcp(entry, s, deadline);
        } else if (entry.transport == "unixexec") {
            program.emplace(entry, s);
            if (!program->Started()) continue;
            reach = Reach::Connected;
        } else if (entry.transport == "autolaunch") {
            bool silent = false;
            const std::string launched = autolaunchedBus(deadline, silent);
            if (silent) return Verdict::Silent;
            if (launched.empty()) return Implicit ? Verdict::NoBus : Verdict::Leave;
            std::string unused;
            const Verdict verdict = probe(launched, deadline, false, unused);
            if (verdict == Verdict::Leave) Found = launched;
            return verdict;
        } else {
            // A transport not probed here (launchd, systemd, ...): libdbus
            // is left to it.
            return Verdict::Leave;
        }
        if (reach == Reach::Refused) continue;
        if (reach == Reach::Silent) return Verdict::Silent;
        return handshake(s.fd(), nonce, deadline) == Handshake::Silent ? Verdict::Silent
                                                                       : Verdict::Leave;
    }
    return Verdict::Leave;
}

}  // namespace

bool AvoidSilentSessionBus(std::chrono::milliseconds Wait) {
    std::string address;
    bool implicit = false;
    // An empty address is no address, as libdbus reads it.
    if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS"); given && *given) {
        address = given;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
               runtime && *runtime &&
               ::access((std::string(runtime) + "/bus").c_str(), F_OK) == 0) {
        // Where libdbus looks when no address is given...
        address = "unix:path=" + std::string(runtime) + "/bus";
    } else {
        // ...and where it has none there either.
        address = "autolaunch:";
        implicit = true;
    }
    std::string found;
    switch (probe(address, Clock::now() + Wait, implicit, found)) {
        case Verdict::Leave:
            // A bus dbus-launch runs already: libdbus goes straight to it.
            if (!found.empty()) ::setenv("DBUS_SESSION_BUS_ADDRESS", found.c_str(), 1);
            return false;
        case Verdict::NoBus:
            ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
            return false;
        case Verdict::Silent:
            break;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    return true;
}

}  // namespace platform::host
