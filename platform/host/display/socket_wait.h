// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A socket owned by its holder, and a wait for it with a deadline: what the
// display probe and the session bus probe both ask of a server that may never
// answer.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

namespace platform::host {

using SteadyClock = std::chrono::steady_clock;

// Closes its descriptor when it goes; -1 holds none.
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

// Whether Fd became ready for Events (or failed, which the caller then sees)
// before the deadline.
inline bool WaitReady(int Fd, short Events, SteadyClock::time_point Deadline) {
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(Deadline - SteadyClock::now());
        if (left.count() <= 0) return false;
        pollfd p{Fd, Events, 0};
        // A millisecond more, so that the wait never ends before the deadline.
        const int n = ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return true;
    }
}

}  // namespace platform::host
