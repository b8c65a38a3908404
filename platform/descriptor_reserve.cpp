// The descriptor reserve: placeholders made with eventfd, which needs no file
// system and costs the kernel a few bytes each.
#include "platform/descriptor_reserve.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>

namespace platform::descriptors {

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
        if (fd < 0 && Free(kReserveSize + kForWindows)) fd = placeholder();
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

bool Free(int Count) noexcept {
    // Opening them is the only sure test: the lowest free number, the limit
    // and the system-wide table all decide. Each is held while the rest are tried.
    if (Count <= 0) return true;
    const int fd = placeholder();
    if (fd < 0) return false;
    const bool rest = Free(Count - 1);
    ::close(fd);
    return rest;
}

LendToWindows::LendToWindows() noexcept {
    if (!Free(kForWindows)) ReleaseReserve();
}

LendToWindows::~LendToWindows() { HoldReserve(); }

}  // namespace platform::descriptors
