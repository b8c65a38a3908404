// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "font_warm_up.h"

#include <dlfcn.h>
#include <sys/mman.h>

namespace platform::host {

namespace {

// The thread's stack, the program's own so that its pages go back once the
// thread is done (a stack left to the thread library would be kept for the
// next thread, pages and all). The configuration's parser needs a few dozen
// kilobytes of it.
constexpr std::size_t kStackBytes = 1 << 20;

using Init = int (*)();

void* warmUp(void* Function) {
    reinterpret_cast<Init>(Function)();
    return nullptr;
}

}  // namespace

FontConfigWarmUp::FontConfigWarmUp() {
    // FcInit from the fontconfig that Qt Gui links: no library of our own.
    // Fontconfig makes its one configuration atomically, so Qt asking for it
    // meanwhile costs nothing more than now.
    void* init = dlsym(RTLD_DEFAULT, "FcInit");
    if (!init) return;
    void* stack = mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) return;
    pthread_attr_t attributes;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstack(&attributes, stack, kStackBytes) == 0 &&
                  pthread_create(&thread_, &attributes, warmUp, init) == 0;
        pthread_attr_destroy(&attributes);
    }
    // No thread to be had: Qt reads the configuration when it needs it.
    if (!started) {
        munmap(stack, kStackBytes);
        return;
    }
    stack_ = stack;
    running_ = true;
}

FontConfigWarmUp::~FontConfigWarmUp() {
    if (!running_) return;
    pthread_join(thread_, nullptr);
    munmap(stack_, kStackBytes);
}

}  // namespace platform::host
