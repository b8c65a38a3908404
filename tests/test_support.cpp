// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// File-descriptor exhaustion for the tests of the timer's failure path.
#include "test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/host/refresh/frame_clock.h"
#include "platform/invoke.h"

namespace test_support {

DescriptorExhaustion::DescriptorExhaustion() {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    oldSoftLimit_ = limit.rlim_cur;
    // A low limit keeps the number of descriptors to take small.
    int highest = 0;
    // Gaps below the highest open descriptor don't matter, since open() takes the lowest free
    // number and so fills them first.
    for (int fd = 0; fd < 4096; ++fd)
        if (fcntl(fd, F_GETFD) != -1) highest = fd;
    // The limit is one above the highest number allowed: with 9 the highest open, it becomes 25,
    // and 10 to 24 remain to be taken besides any gaps.
    limit.rlim_cur = static_cast<rlim_t>(highest + 16);
    setrlimit(RLIMIT_NOFILE, &limit);
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        held_.push_back(fd);
    }
}

DescriptorExhaustion::~DescriptorExhaustion() {
    for (int fd : held_) ::close(fd);
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    // Only the soft limit was lowered, so putting it back under the unchanged hard limit needs no
    // privilege.
    limit.rlim_cur = static_cast<rlim_t>(oldSoftLimit_);
    setrlimit(RLIMIT_NOFILE, &limit);
}

void DescriptorExhaustion::releaseOne() {
    if (held_.empty()) return;
    ::close(held_.back());
    // Forgotten once closed, or the destructor would close that number again, perhaps after
    // another open() had got it.
    held_.pop_back();
}

bool WaitForFramesDone() {
    const platform::host::FrameClock* clock = platform::ProgramFrameClock();
    if (!clock) return false;
    return waitFor([clock] { return !clock->FramePending() && !clock->SlotHasFrame(); }, 1000);
}

void FailOnUnexpectedBoxes() {
    auto* watch = new QTimer(qApp);
    watch->setInterval(20);
    // A modal box's own event loop delivers this timeout too, so the check runs while the handler
    // that opened the box is still blocked.
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        if (MessageBoxCloser::alive > 0) return;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        ADD_FAILURE() << "a message box no test expected: \"" << box->text().toStdString() << "\"";
        box->reject();
        box->close();
    });
    watch->start();
}

}  // namespace test_support
