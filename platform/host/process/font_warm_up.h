// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Fonts made ready off the path to the first frame, on threads of their own.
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

// Fontconfig reads its configuration, dozens of XML files, when a font is
// first asked for: several milliseconds in the middle of building the first
// window. Made before Qt starts, this reads it on a thread of its own while Qt
// connects to the display; Qt then finds it read. Fontconfig is the one Qt
// loaded, found at run time: where there is none, nothing is done, and
// nothing where a desktop's launcher gave a start-up id (see the source).
// Destroyed once Qt has started: it waits for the thread, by then long done.
class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  private:
    WarmUpThread thread_;
};

// Made once Qt has started on X11, this fills Qt's font database on a thread
// of its own (fontconfig's list of every font installed, and Qt's entry for
// each), while the main thread makes the window; otherwise the first text the
// window measures fills it there. Qt guards the database with a lock of its
// own, so that text waits at most for the rest. It does nothing but under
// X11, the one platform that makes its font database from the start, and
// after a FontConfigWarmUp that read fontconfig's configuration. Wait for it
// with Join() before the first frame.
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
