// Probes the session bus with the D-Bus handshake, up to the answer to Hello,
// on a socket of its own and with a deadline, before Qt connects to it
// without one.
#include "platform/session_bus.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
            if (!waitFor(fd, POLLOUT, deadline)) return Sent::Late;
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
        if (!waitFor(fd, POLLIN, deadline)) return Handshake::Silent;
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
