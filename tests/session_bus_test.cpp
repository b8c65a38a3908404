// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The session bus probe: which buses the program avoids (those that accept and
// then leave any step of the handshake up to Hello unanswered) and which it
// leaves alone (answering, closing, refusing, a transport it does not probe),
// over unix, tcp and nonce-tcp, with real sockets served by a thread of the test.
#include "platform/host/process/session_bus.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

using namespace std::chrono_literals;

// What the bus does: nothing at all; answer the handshake and a well-formed
// Hello; answer the AUTH line and nothing after; refuse the mechanism; close
// at once; accept no more connections (its backlog full); or nothing listens.
enum class Server { Silent, Answers, AuthOnly, Rejects, Closes, Full, None };
enum class Where { Path, Abstract, Tcp };

// A listening socket, unix at a path or an abstract name or tcp on the
// loopback, served by a thread.
class Bus {
  public:
    // Nonce: what a nonce-tcp client must send first; a bus that gets
    // anything else stays silent, as does one sent a Hello it cannot read.
    Bus(Server kind, Where where, const std::string& name, std::string nonce = {})
        : kind_(kind), nonce_(std::move(nonce)) {
        if (kind == Server::None) return;
        if (where == Where::Tcp) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in at{};
            at.sin_family = AF_INET;
            at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t size = sizeof at;
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
                ::listen(fd_, 4) != 0 ||
                ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0)
                ADD_FAILURE() << "cannot listen on the loopback: " << std::strerror(errno);
            port_ = ntohs(at.sin_port);
        } else {
            fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un at{};
            at.sun_family = AF_UNIX;
            const std::size_t offset = where == Where::Abstract ? 1 : 0;
            std::memcpy(at.sun_path + offset, name.data(), name.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                       name.size() + (offset ? 0 : 1));
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), length) != 0 ||
                ::listen(fd_, kind == Server::Full ? 0 : 4) != 0)
                ADD_FAILURE() << "cannot listen on " << name << ": " << std::strerror(errno);
            if (kind == Server::Full) {
                // One connection waiting fills a backlog of 0.
                filler_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
                if (::connect(filler_, reinterpret_cast<sockaddr*>(&at), length) != 0)
                    ADD_FAILURE() << "cannot fill the backlog: " << std::strerror(errno);
                return;
            }
        }
        if (kind == Server::Silent) return;  // the kernel accepts; nobody reads
        serving_ = std::thread([this] { serve(); });
    }
    ~Bus() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (serving_.joinable()) serving_.join();
        if (client_ >= 0) ::close(client_);
        if (fd_ >= 0) ::close(fd_);
        if (filler_ >= 0) ::close(filler_);
    }
    int Port() const { return port_; }

  private:
    void serve() {
        client_ = ::accept(fd_, nullptr, nullptr);
        if (client_ < 0) return;
        if (kind_ == Server::Closes) {
            ::close(client_.exchange(-1));
            return;
        }
        // Reads until Text has come (counted from the start), or the end.
        std::string got;
        const auto until = [&](std::string_view text) {
            char buffer[256];
            while (got.find(text) == std::string::npos) {
                const auto n = ::read(client_, buffer, sizeof buffer);
                if (n <= 0) return false;
                got.append(buffer, static_cast<std::size_t>(n));
            }
            return true;
        };
        const auto say = [this](std::string_view text) {
            [[maybe_unused]] const auto sent = ::write(client_, text.data(), text.size());
        };
        const auto hold = [&] { until(std::string(1, '\xff') + "never"); };
        if (!until("\r\n")) return;
        if (!nonce_.empty() && got.compare(0, nonce_.size(), nonce_) != 0) return hold();
        if (kind_ == Server::Rejects) {
            say("REJECTED EXTERNAL\r\n");
        } else {
            say("OK 0123456789abcdef0123456789abcdef\r\n");
            if (kind_ == Server::Answers && until("BEGIN\r\n") && wellFormedHello(got, until))
                say("l\2\1\1");
        }
        // Held open until the test ends, as a bus would.
        hold();
    }

    // Whether what follows BEGIN is a whole method call to Hello as a bus
    // reads it: little-endian, no body, its header fields padded to 8.
    template <class Until>
    static bool wellFormedHello(std::string& got, const Until& until) {
        const std::size_t at = got.find("BEGIN\r\n") + 7;
        const auto byte = [&](std::size_t i) {
            return std::uint32_t{static_cast<unsigned char>(got[at + i])};
        };
        const auto u32 = [&](std::size_t i) {
            return byte(i) | byte(i + 1) << 8 | byte(i + 2) << 16 | byte(i + 3) << 24;
        };
        while (got.size() < at + 16)
            if (!until(std::string(1, '\xff') + "more")) return false;
        if (got.compare(at, 4, std::string("l\1\0\1", 4)) != 0 || u32(4) != 0) return false;
        const std::size_t total = (16 + u32(12) + 7) / 8 * 8;
        while (got.size() < at + total)
            if (!until(std::string(1, '\xff') + "more")) return false;
        const std::string message = got.substr(at, total);
        return message.find(std::string("\3\1s\0\5\0\0\0Hello\0", 13)) != std::string::npos &&
               message.find("/org/freedesktop/DBus") != std::string::npos;
    }

    Server kind_;
    std::string nonce_;
    int fd_ = -1;
    int filler_ = -1;
    std::atomic<int> client_{-1};
    int port_ = 0;
    std::thread serving_;
};

struct Case {
    const char* name;
    Server server;
    Where where;
    // The address given: @ stands for the socket's name, # for its tcp port,
    // $ for the nonce file, % for a pipe as the nonce file; null: not set.
    // Given as unixexec:path=@, the name is a bus program that does what
    // Server says on its input and output.
    const char* address;
    bool runtimeBus;  // the socket is $XDG_RUNTIME_DIR/bus
    bool avoided;
};
// Named in test output by its name, not by its bytes.
void PrintTo(const Case& C, std::ostream* Out) { *Out << C.name; }

class SessionBus : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        char dir[] = "/tmp/tivolan-bus-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        saved_ = getenvOr("DBUS_SESSION_BUS_ADDRESS");
        savedRuntime_ = getenvOr("XDG_RUNTIME_DIR");
        savedDisplay_ = getenvOr("DISPLAY");
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
        // No X display to find an autolaunched bus on (x11.session_bus has one).
        unsetenv("DISPLAY");
    }
    void TearDown() override {
        restore("DBUS_SESSION_BUS_ADDRESS", saved_);
        restore("XDG_RUNTIME_DIR", savedRuntime_);
        restore("DISPLAY", savedDisplay_);
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    static std::optional<std::string> getenvOr(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void restore(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    std::string dir_;
    std::optional<std::string> saved_, savedRuntime_, savedDisplay_;
};

TEST_P(SessionBus, AvoidsOnlyABusThatAcceptsAndStaysSilent) {
    const Case& c = GetParam();
    // A name with a character that needs escaping in an address.
    const std::string name = c.where == Where::Abstract ? dir_ + "/abstract bus"
                                                        : dir_ + (c.runtimeBus ? "/bus" : "/a,bus");
    const std::string nonce = "0123456789abcdef";
    const bool nonceTcp = c.address && std::string_view(c.address).starts_with("nonce-tcp:");
    const bool program = c.address && std::string_view(c.address).starts_with("unixexec:path=@");
    const Bus bus(program ? Server::None : c.server, c.where, name,
                  nonceTcp ? nonce : std::string());
    const std::string nonceFile = dir_ + "/nonce";
    std::ofstream(nonceFile, std::ios::binary) << nonce;
    // A nonce file that is a pipe nobody writes to.
    const std::string pipe = dir_ + "/nonce-pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    if (program) {
        const char* script = "";
        switch (c.server) {
            case Server::Silent:
                script = "exec sleep 30\n";
                break;
            case Server::AuthOnly:
                script =
                    "read line\nprintf 'OK 0123456789abcdef0123456789abcdef\\r\\n'\nexec sleep "
                    "30\n";
                break;
            case Server::Rejects:
                script = "read line\nprintf 'REJECTED EXTERNAL\\r\\n'\nexec sleep 30\n";
                break;
            default:  // Closes
                script = "exit 0\n";
                break;
        }
        std::ofstream(name) << "#!/bin/sh\n" << script;
        ASSERT_EQ(::chmod(name.c_str(), 0700), 0);
    }
    std::string given;
    if (c.address) {
        for (const char* p = c.address; *p; ++p) {
            if (*p == '@') {
                for (const char ch : name) {
                    if (ch == ',' || ch == ' ')
                        given += ch == ',' ? "%2c" : "%20";
                    else
                        given += ch;
                }
            } else if (*p == '#') {
                given += std::to_string(bus.Port());
            } else if (*p == '$') {
                given += nonceFile;
            } else if (*p == '%') {
                given += pipe;
            } else {
                given += *p;
            }
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", given.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // A silent bus is only ever found out by waiting; one that answers,
    // closes or refuses says so at once, well within the longer wait.
    const auto wait = c.avoided ? 100ms : 5000ms;
    EXPECT_EQ(platform::host::AvoidSilentSessionBus(wait), c.avoided);
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.avoided) {
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, "disabled:");
    } else if (c.address && *c.address) {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, given);
    } else if (c.runtimeBus && c.server != Server::None) {
        EXPECT_EQ(now, nullptr);
    } else {
        // libdbus would start a bus of its own: none is, quietly.
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, "disabled:");
    }
    // A bus program is ended and reaped: no child is left.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

INSTANTIATE_TEST_SUITE_P(
    Buses, SessionBus,
    testing::Values(
        Case{"SilentPath", Server::Silent, Where::Path, "unix:path=@", false, true},
        Case{"SilentPathWithGuid", Server::Silent, Where::Path, "unix:path=@,guid=0123", false,
             true},
        Case{"SilentFirstOfTwo", Server::Silent, Where::Path, "unix:path=@;unix:path=/nonexistent",
             false, true},
        Case{"SilentAfterOneRefused", Server::Silent, Where::Path,
             "unix:path=/nonexistent;unix:path=@", false, true},
        Case{"SilentAbstract", Server::Silent, Where::Abstract, "unix:abstract=@", false, true},
        Case{"SilentRuntimeBus", Server::Silent, Where::Path, nullptr, true, true},
        Case{"SilentTcp", Server::Silent, Where::Tcp, "tcp:host=127.0.0.1,port=#", false, true},
        Case{"SilentTcpByName", Server::Silent, Where::Tcp, "tcp:host=localhost,port=#,family=ipv4",
             false, true},
        Case{"SilentNonceTcp", Server::Silent, Where::Tcp,
             "nonce-tcp:host=127.0.0.1,port=#,noncefile=$", false, true},
        Case{"BacklogFull", Server::Full, Where::Path, "unix:path=@", false, true},
        Case{"NoPathThenSilent", Server::Silent, Where::Path, "unix:guid=1;unix:path=@", false,
             true},
        Case{"NonceFileAPipe", Server::Silent, Where::Tcp,
             "nonce-tcp:host=127.0.0.1,port=#,noncefile=%", false, false},
        Case{"UnknownFamily", Server::Silent, Where::Tcp, "tcp:host=127.0.0.1,port=#,family=ipx",
             false, false},
        Case{"OnlyTheAuthLineAnswered", Server::AuthOnly, Where::Path, "unix:path=@", false, true},
        Case{"OnlyTheAuthLineAnsweredTcp", Server::AuthOnly, Where::Tcp,
             "tcp:host=127.0.0.1,port=#", false, true},
        Case{"AnsweringPath", Server::Answers, Where::Path, "unix:path=@", false, false},
        Case{"AnsweringAbstract", Server::Answers, Where::Abstract, "unix:abstract=@", false,
             false},
        Case{"AnsweringRuntimeBus", Server::Answers, Where::Path, nullptr, true, false},
        Case{"AnsweringTcp", Server::Answers, Where::Tcp, "tcp:host=127.0.0.1,port=#", false,
             false},
        Case{"AnsweringNonceTcp", Server::Answers, Where::Tcp,
             "nonce-tcp:host=127.0.0.1,port=#,noncefile=$", false, false},
        Case{"RejectingTheMechanism", Server::Rejects, Where::Path, "unix:path=@", false, false},
        Case{"ClosingPath", Server::Closes, Where::Path, "unix:path=@", false, false},
        Case{"NothingListens", Server::None, Where::Path, "unix:path=@", false, false},
        Case{"TcpRefused", Server::None, Where::Tcp, "tcp:host=127.0.0.1,port=1", false, false},
        Case{"NonceFileMissing", Server::Silent, Where::Tcp,
             "nonce-tcp:host=127.0.0.1,port=#,noncefile=/nonexistent", false, false},
        Case{"ProgramSilent", Server::Silent, Where::Path, "unixexec:path=@", false, true},
        Case{"ProgramOnlyTheAuthLineAnswered", Server::AuthOnly, Where::Path,
             "unixexec:path=@,argv0=bus", false, true},
        Case{"ProgramRejects", Server::Rejects, Where::Path, "unixexec:path=@", false, false},
        Case{"ProgramEnds", Server::Closes, Where::Path, "unixexec:path=@", false, false},
        Case{"ProgramMissingThenSilent", Server::Silent, Where::Path,
             "unixexec:path=/nonexistent;unix:path=@", false, true},
        Case{"ProgramNamedWithoutPath", Server::Silent, Where::Path, "unixexec:path=sleep", false,
             false},
        Case{"AutolaunchWithoutDisplay", Server::None, Where::Path, "autolaunch:", false, false},
        Case{"TransportNotProbed", Server::Silent, Where::Path, "launchd:env=X", false, false},
        // An empty address is none, as libdbus reads it: no bus is started.
        Case{"Empty", Server::Silent, Where::Path, "", false, false},
        Case{"NoAddressNoRuntimeBus", Server::None, Where::Path, nullptr, true, false}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
