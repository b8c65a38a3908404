// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "startup_warm_up.h"

#include <dlfcn.h>
#include <locale.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFontDatabase>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "display.h"

namespace platform::host {

namespace {

// Each thread's stack. Fontconfig's parser and Qt's font database need a few
// dozen kilobytes of it.
constexpr std::size_t kStackBytes = 1 << 20;

// The library behind Qt's X11 platform plugin, by its run-time name.
constexpr const char* kX11PluginLibrary = "libQt6XcbQpa.so.6";

// A platform name as Qt takes it: the first of a list ("wayland;xcb"),
// without its options ("xcb:nomitshm").
std::string_view platformOf(std::string_view Name) {
    Name = Name.substr(0, Name.find(';'));
    return Name.substr(0, Name.find(':'));
}

void* fillFontDatabase(void*) {
    QFontDatabase::families();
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

bool StartupWarmUp::QtWillChooseX11(int Argc, char** Argv) {
    // Asked for by argument, as Qt reads "-platform NAME" and "--platform NAME".
    for (int i = 1; i + 1 < Argc; ++i) {
        if (!Argv[i]) break;
        if (std::strcmp(Argv[i], "-platform") == 0 || std::strcmp(Argv[i], "--platform") == 0)
            return platformOf(Argv[i + 1] ? Argv[i + 1] : "") == "xcb";
    }
    if (const char* asked = std::getenv("QT_QPA_PLATFORM"); asked && *asked)
        return platformOf(asked) == "xcb";
    // Otherwise X11, unless the session is a Wayland one: Qt then tries
    // Wayland first.
    const char* session = std::getenv("XDG_SESSION_TYPE");
    if (session && std::strcmp(session, "wayland") == 0) return false;
    const char* display = std::getenv("DISPLAY");
    return display && *display;
}

StartupWarmUp::StartupWarmUp(int Argc, char** Argv) : loadX11_(QtWillChooseX11(Argc, Argv)) {
    // Fontconfig installs its configuration atomically: should Qt ask for one
    // before this is done, it reads one of its own, as it would without this.
    // Qt's X11 start takes DESKTOP_STARTUP_ID out of the environment while
    // fontconfig reads its variables there; where it is set (a start from a
    // desktop's launcher), fontconfig is left to Qt. (That start comes after
    // the plugin is loaded: a load in progress on this thread holds it back.)
    if (!std::getenv("DESKTOP_STARTUP_ID"))
        fontconfigInit_ = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (loadX11_ || fontconfigInit_) thread_.Start(run, this);
}

void* StartupWarmUp::run(void* Self) {
    const auto* self = static_cast<const StartupWarmUp*>(Self);
    // Loaded for good: the plugin that Qt loads next holds it too.
    if (self->loadX11_) dlopen(kX11PluginLibrary, RTLD_LAZY | RTLD_LOCAL);
    if (!self->fontconfigInit_) return nullptr;
    // The configuration's numbers are read in the C locale of this thread's
    // own: QCoreApplication sets the process's locale meanwhile.
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (c) uselocale(c);
    self->fontconfigInit_();
    if (c) {
        uselocale(LC_GLOBAL_LOCALE);
        freelocale(c);
    }
    return nullptr;
}

FontDatabaseWarmUp::FontDatabaseWarmUp() {
    if (OnX11()) thread_.Start(fillFontDatabase, nullptr);
}

}  // namespace platform::host
