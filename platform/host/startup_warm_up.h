// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Start-up work moved off the path to the first frame, onto threads of its own.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace platform::host {

// A thread on a stack of the program's own, so that the stack's pages go
// back when the thread is joined (a stack left to the thread library would be
// kept for the next thread, pages and all). Joined when destroyed.
class WarmUpThread {
  public:
    WarmUpThread() = default;
    ~WarmUpThread() { Join(); }
    WarmUpThread(const WarmUpThread&) = delete;
    WarmUpThread& operator=(const WarmUpThread&) = delete;

    // Runs Work(Argument) on the thread; false where no thread can be had.
    bool Start(void* (*Work)(void*), void* Argument);
    void Join();

  private:
    pthread_t thread_{};
    bool running_ = false;
    void* stack_ = nullptr;  // its mapping, guard page included
    std::size_t stackBytes_ = 0;
};

// Made just before Qt starts, this does on a thread of its own, while Qt's
// core starts on the main thread, two things Qt would do there later:
// - It loads the library of Qt's X11 platform plugin, where Qt will choose
//   that plugin: about thirty shared objects to map and relocate, most of the
//   cost of opening the display. The plugin then finds them loaded.
// - It reads fontconfig's configuration, dozens of XML files, which Qt would
//   read when a font is first asked for. Fontconfig is the one Qt loaded,
//   found at run time.
// Where no thread can be had, Qt does both itself, as it would without this.
// Destroyed once Qt has started: it waits for the thread, by then long done.
class StartupWarmUp {
  public:
    StartupWarmUp(int Argc, char** Argv);
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Whether Qt will take its X11 plugin, as far as the arguments and the
    // environment tell before it starts (what it is asked for, else the
    // session's type): where this says no, nothing is loaded that Qt might
    // not load.
    static bool QtWillChooseX11(int Argc, char** Argv);

  private:
    bool loadX11_ = false;
    int (*fontconfigInit_)() = nullptr;
    WarmUpThread thread_;  // last: joined before the rest goes

    static void* run(void* Self);
};

// Made once Qt has started on X11, this fills Qt's font database on a thread
// of its own (fontconfig's list of every font installed, and Qt's entry for
// each), while the main thread makes the window; Qt guards the database with
// a lock of its own, so the first font the window asks for waits at most for
// the rest. Made elsewhere it does nothing: only the X11 platform has its font
// database ready from the start. Wait for it with Join() before the first frame.
class FontDatabaseWarmUp {
  public:
    FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

    void Join() { thread_.Join(); }

  private:
    WarmUpThread thread_;
};

}  // namespace platform::host
