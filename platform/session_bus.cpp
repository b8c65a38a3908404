// Probes the session bus with the D-Bus handshake, up to the answer to Hello,
// on a socket of its own and with a deadline, before Qt connects to it
// without one.
#include "platform/session_bus.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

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

using Clock = std::chrono::steady_clock;

class Socket {
  public:
    explicit Socket(int Fd = -1) : fd_(Fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& Other) noexcept : fd_(std::exchange(Other.fd_, -1)) {}
    Socket& operator=(Socket&& Other) noexcept {
        if (this != &Other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(Other.fd_, -1);
        }
        return *this;
    }
    int fd() const { return fd_; }

  private:
    int fd_;
};

// Whether the socket became ready for Events before the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // let the caller see the error
    }
}

// What one entry's connection came to.
enum class Reach { Refused, Silent, Connected };

Reach connectTo(const Socket& s, const sockaddr* where, socklen_t length,
                Clock::time_point deadline) {
    if (s.fd() < 0) return Reach::Refused;
    if (::connect(s.fd(), where, length) == 0) return Reach::Connected;
    // A full backlog or a peer that never completes the handshake is silence;
    // a refusal libdbus reports at once, and goes on to the next entry.
    if (errno != EAGAIN && errno != EINPROGRESS) return Reach::Refused;
    if (!waitFor(s.fd(), POLLOUT, deadline)) return Reach::Silent;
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

Reach connectTcp(const Entry& entry, Socket& out, Clock::time_point deadline) {
    const std::string* host = entry.get("host");
    const std::string* port = entry.get("port");
    const std::string* family = entry.get("family");
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;
    hints.ai_family = !family ? AF_UNSPEC : *family == "ipv6" ? AF_INET6 : AF_INET;
    addrinfo* found = nullptr;
    if (!port ||
        ::getaddrinfo(host ? host->c_str() : "localhost", port->c_str(), &hints, &found) != 0)
        return Reach::Refused;
    Reach reach = Reach::Refused;
    for (const addrinfo* a = found; a && reach == Reach::Refused; a = a->ai_next) {
        out = Socket(::socket(a->ai_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        reach = connectTo(out, a->ai_addr, a->ai_addrlen, deadline);
    }
    ::freeaddrinfo(found);
    return reach;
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

bool sendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
    while (!bytes.empty()) {
        const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(sent));
        } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd, POLLOUT, deadline)) return false;
        } else {
            return false;
        }
    }
    return true;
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
    if (!sendAll(fd, auth, deadline)) return Handshake::Answered;
    std::string line;
    while (line.find("\r\n") == std::string::npos) {
        if (!waitFor(fd, POLLIN, deadline)) return Handshake::Silent;
        char buffer[256];
        const auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (got <= 0 || line.size() > 4096) return Handshake::Answered;
        line.append(buffer, static_cast<std::size_t>(got));
    }
    // Another answer (REJECTED, ERROR) is libdbus's to deal with, at once.
    if (!line.starts_with("OK ")) return Handshake::Answered;
    if (!sendAll(fd, "BEGIN\r\n" + helloMessage(), deadline)) return Handshake::Answered;
    return waitFor(fd, POLLIN, deadline) ? Handshake::Answered : Handshake::Silent;
}

// Whether the bus at Address accepts a connection and then leaves the
// handshake unanswered until the deadline, trying its entries as libdbus
// does: an entry refused sends it to the next.
bool silent(std::string_view address, std::chrono::milliseconds wait) {
    const auto deadline = Clock::now() + wait;
    for (const Entry& entry : entriesOf(address)) {
        Socket s;
        Reach reach = Reach::Refused;
        std::string nonce;
        if (entry.transport == "unix" && (entry.get("path") || entry.get("abstract"))) {
            reach = connectUnix(entry, s, deadline);
        } else if (entry.transport == "tcp") {
            reach = connectTcp(entry, s, deadline);
        } else if (entry.transport == "nonce-tcp") {
            // The server wants the 16 bytes of its nonce file first.
            const std::string* file = entry.get("noncefile");
            std::ifstream in(file ? *file : std::string(), std::ios::binary);
            char bytes[16];
            if (!in.read(bytes, sizeof bytes)) continue;  // libdbus fails on it too
            nonce.assign(bytes, sizeof bytes);
            reach = connectTcp(entry, s, deadline);
        } else {
            // A transport not probed here (unixexec, autolaunch, ...): libdbus
            // is left to it.
            return false;
        }
        if (reach == Reach::Refused) continue;
        if (reach == Reach::Silent) return true;
        return handshake(s.fd(), nonce, deadline) == Handshake::Silent;
    }
    return false;
}

}  // namespace

bool AvoidSilentSessionBus(std::chrono::milliseconds Wait) {
    std::string address;
    if (const char* given = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
        address = given;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // Where libdbus looks when no address is given.
        const std::string path = std::string(runtime) + "/bus";
        if (::access(path.c_str(), F_OK) != 0) return false;
        address = "unix:path=" + path;
    }
    if (!silent(address, Wait)) return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    return true;
}

}  // namespace platform
