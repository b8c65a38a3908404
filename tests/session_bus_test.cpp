// The session bus probe: which buses the program avoids (those that accept and
// stay silent) and which it leaves alone (answering, closing, refusing, not a
// unix socket), with real sockets served by a thread of the test.
#include "platform/session_bus.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

enum class Server { Silent, Answers, Closes, None };

// A listening unix socket at a path or an abstract name, served by a thread.
class Bus {
  public:
    Bus(Server kind, const std::string& name, bool abstract) : kind_(kind) {
        if (kind == Server::None) return;
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un where{};
        where.sun_family = AF_UNIX;
        const std::size_t offset = abstract ? 1 : 0;
        std::memcpy(where.sun_path + offset, name.data(), name.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                                   name.size() + (abstract ? 0 : 1));
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&where), length) != 0 || ::listen(fd_, 4) != 0)
            ADD_FAILURE() << "cannot listen on " << name << ": " << std::strerror(errno);
        if (kind == Server::Silent) return;  // the kernel accepts; nobody reads
        serving_ = std::thread([this] {
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            if (kind_ == Server::Answers) {
                char line[256];
                [[maybe_unused]] const auto got = ::read(client, line, sizeof line);
                const char ok[] = "OK 0123456789abcdef0123456789abcdef\r\n";
                [[maybe_unused]] const auto sent = ::write(client, ok, sizeof ok - 1);
                // Held open until the test ends, as a bus would.
                char rest;
                [[maybe_unused]] const auto end = ::read(client, &rest, 1);
            }
            ::close(client);
        });
    }
    ~Bus() {
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (serving_.joinable()) serving_.join();
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    Server kind_;
    int fd_ = -1;
    std::thread serving_;
};

struct Case {
    const char* name;
    Server server;
    bool abstract;
    // The address given, with @ standing for the socket's name; null: not set.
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
        setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    }
    void TearDown() override {
        restore("DBUS_SESSION_BUS_ADDRESS", saved_);
        restore("XDG_RUNTIME_DIR", savedRuntime_);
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
    std::optional<std::string> saved_, savedRuntime_;
};

TEST_P(SessionBus, AvoidsOnlyABusThatAcceptsAndStaysSilent) {
    const Case& c = GetParam();
    // A name with a character that needs escaping in an address.
    const std::string name =
        c.abstract ? dir_ + "/abstract bus" : dir_ + (c.runtimeBus ? "/bus" : "/a,bus");
    const Bus bus(c.server, name, c.abstract);
    std::string given;
    if (c.address) {
        given = c.address;
        std::string escaped;
        for (const char ch : name) {
            if (ch == ',' || ch == ' ')
                escaped += ch == ',' ? "%2c" : "%20";
            else
                escaped += ch;
        }
        if (const auto at = given.find('@'); at != std::string::npos) given.replace(at, 1, escaped);
        setenv("DBUS_SESSION_BUS_ADDRESS", given.c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    // A silent bus is only ever found out by waiting; one that answers,
    // closes or refuses says so at once, well within the longer wait.
    const auto wait = c.avoided ? 100ms : 5000ms;
    EXPECT_EQ(platform::AvoidSilentSessionBus(wait), c.avoided);
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.avoided) {
        ASSERT_NE(now, nullptr);
        EXPECT_STREQ(now, "disabled:");
    } else if (c.address) {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now, given);
    } else {
        EXPECT_EQ(now, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buses, SessionBus,
    testing::Values(
        Case{"SilentPath", Server::Silent, false, "unix:path=@", false, true},
        Case{"SilentPathWithGuid", Server::Silent, false, "unix:path=@,guid=0123", false, true},
        Case{"SilentFirstOfTwo", Server::Silent, false, "unix:path=@;unix:path=/nonexistent", false,
             true},
        Case{"SilentAbstract", Server::Silent, true, "unix:abstract=@", false, true},
        Case{"SilentRuntimeBus", Server::Silent, false, nullptr, true, true},
        Case{"AnsweringPath", Server::Answers, false, "unix:path=@", false, false},
        Case{"AnsweringAbstract", Server::Answers, true, "unix:abstract=@", false, false},
        Case{"AnsweringRuntimeBus", Server::Answers, false, nullptr, true, false},
        Case{"ClosingPath", Server::Closes, false, "unix:path=@", false, false},
        Case{"NothingListens", Server::None, false, "unix:path=@", false, false},
        Case{"NotUnix", Server::Silent, false, "tcp:host=localhost,port=1", false, false},
        Case{"Empty", Server::Silent, false, "", false, false},
        Case{"NoAddressNoRuntimeBus", Server::None, false, nullptr, true, false}),
    [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
