// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "process/font_warm_up.h"

#include <dlfcn.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>

#include "display/display.h"

namespace platform::host {

namespace {

// Each thread's stack. Fontconfig's parser and Qt's font database need a few
// dozen kilobytes of it.
constexpr std::size_t kStackBytes = 1 << 20;

using Init = int (*)();

// Whether fontconfig's configuration was read here; set on the thread, read
// after it was joined.
bool fontconfigRead = false;

void* readFontconfig(void* Function) {
    // The configuration's numbers are read in the C locale of this thread's
    // own: QCoreApplication sets the process's locale meanwhile.
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (c) uselocale(c);
    fontconfigRead = reinterpret_cast<Init>(Function)() != 0;
    if (c) {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(c);
    }
    return nullptr;
}

void* fillFontDatabase(void*) {
    try {
        QFontDatabase::families();
    } catch (...) {
        // Out of memory: Qt fills it later on the main thread, or fails there.
    }
    return nullptr;
}

}  // namespace

bool WarmUpThread::Start(void* (*Work)(void*), void* Argument) {
    if (running_) return false;
    // The stack with a guard page below it.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, kStackBytes + page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (mapping == MAP_FAILED) return false;
    mprotect(mapping, page, PROT_NONE);
    void* stack = static_cast<char*>(mapping) + page;
    pthread_attr_t attributes;
    bool started = false;
    if (pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstack(&attributes, stack, kStackBytes) == 0 &&
                  pthread_create(&thread_, &attributes, Work, Argument) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        munmap(mapping, kStackBytes + page);
        return false;
    }
    stack_ = mapping;
    stackBytes_ = kStackBytes + page;
    running_ = true;
    return true;
}

void WarmUpThread::Join() {
    if (!running_) return;
    running_ = false;
    pthread_join(thread_, nullptr);
    munmap(stack_, stackBytes_);
}

FontConfigWarmUp::FontConfigWarmUp() {
    // FcInit from the fontconfig that Qt Gui links: no library of our own.
    // Fontconfig installs its configuration atomically: should Qt ask for one
    // before this is done, it reads one of its own, as it would without this.
    // Qt's X11 start takes DESKTOP_STARTUP_ID out of the environment while
    // fontconfig reads its variables there; where it is set (a start from a
    // desktop's launcher), nothing is done.
    if (std::getenv("DESKTOP_STARTUP_ID")) return;
    if (void* init = dlsym(RTLD_DEFAULT, "FcInit")) thread_.Start(readFontconfig, init);
}

FontDatabaseWarmUp::FontDatabaseWarmUp() {
    // Only with fontconfig's configuration read already: the thread opens no
    // files then, while the main thread counts the descriptors it has left.
    if (OnX11() && fontconfigRead) thread_.Start(fillFontDatabase, nullptr);
}

}  // namespace platform::host
