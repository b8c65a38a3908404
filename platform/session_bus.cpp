// Probes the session bus with the first line of the D-Bus handshake on a
// socket of its own, with a deadline, before Qt connects to it without one.
#include "platform/session_bus.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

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

struct UnixAddress {
    std::string name;
    bool abstract = false;
};

// The unix socket named by the first entry of a bus address, if it names one.
std::optional<UnixAddress> unixSocketOf(std::string_view address) {
    address = address.substr(0, address.find(';'));
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || address.substr(0, colon) != "unix") return std::nullopt;
    std::string_view rest = address.substr(colon + 1);
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        const auto equals = pair.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = pair.substr(0, equals);
        if (key == "path" || key == "abstract")
            return UnixAddress{unescape(pair.substr(equals + 1)), key == "abstract"};
    }
    return std::nullopt;
}

class Socket {
  public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(left.count()));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;  // let the caller see the error
    }
}

// Whether the socket accepts a connection and then leaves the first line of
// the handshake unanswered until the deadline.
bool silent(const UnixAddress& address, std::chrono::milliseconds wait) {
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    const std::size_t offset = address.abstract ? 1 : 0;
    if (address.name.empty() || address.name.size() + offset >= sizeof where.sun_path) return false;
    std::memcpy(where.sun_path + offset, address.name.data(), address.name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               address.name.size() + (address.abstract ? 0 : 1));
    Socket s;
    if (s.fd() < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    if (::connect(s.fd(), reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        // A full backlog is silence as well; a refusal libdbus reports at once.
        if (errno != EAGAIN && errno != EINPROGRESS) return false;
        if (!waitFor(s.fd(), POLLOUT, deadline)) return true;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    // The credentials byte, then the request every D-Bus server answers at once.
    std::string hello(1, '\0');
    hello += "AUTH EXTERNAL ";
    for (const char c : std::to_string(::getuid())) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
        hello += hex;
    }
    hello += "\r\n";
    if (::send(s.fd(), hello.data(), hello.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(hello.size()))
        return false;
    // Any answer, or the server closing the connection, is not silence.
    return !waitFor(s.fd(), POLLIN, deadline);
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
    const auto socket = unixSocketOf(address);
    if (!socket || !silent(*socket, Wait)) return false;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    return true;
}

}  // namespace platform
