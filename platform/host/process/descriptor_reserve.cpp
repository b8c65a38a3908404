// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The descriptor reserve: placeholders made with eventfd, which needs no file
// system and costs the kernel a few bytes each.
#include "process/descriptor_reserve.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace platform::host::descriptors {

namespace {

std::array<int, kReserveSize> reserve = [] {
    std::array<int, kReserveSize> fds{};
    fds.fill(-1);
    return fds;
}();

int placeholder() noexcept { return ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

}  // namespace

void HoldReserve() noexcept {
    for (int& fd : reserve)
        if (fd < 0 && AreFree(kReserveSize + kForWindows)) fd = placeholder();
}

void Compact() noexcept {
    for (int& fd : reserve) {
        if (fd < 0) continue;
        const int lower = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lower < 0) continue;
        if (lower < fd) {
            ::close(fd);
            fd = lower;
        } else {
            ::close(lower);
        }
    }
}

void ReleaseReserve() noexcept {
    for (int& fd : reserve) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

int ReserveHeld() noexcept {
    int held = 0;
    for (int fd : reserve) held += fd >= 0 ? 1 : 0;
    return held;
}

int CountFree(int UpTo) noexcept {
    // Counted, not opened: descriptors opened to test would be taken, for an
    // instant, from Qt's threads, and a GLib thread aborts without its own.
    // The numbers below the limit that are not open are the free ones.
    if (UpTo <= 0) return 0;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return UpTo;
    const rlim_t end = std::min<rlim_t>(limit.rlim_cur, std::numeric_limits<int>::max());
    int found = 0;
    const int saved = errno;
    for (rlim_t n = 0; n < end && found < UpTo; ++n)
        if (::fcntl(static_cast<int>(n), F_GETFD) == -1 && errno == EBADF) ++found;
    errno = saved;
    return found;
}

bool AreFree(int Count) noexcept { return Count <= 0 || CountFree(Count) >= Count; }

LendToWindows::LendToWindows() noexcept {
    if (!AreFree(kForWindows)) ReleaseReserve();
}

LendToWindows::~LendToWindows() { HoldReserve(); }

}  // namespace platform::host::descriptors
