// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Fontconfig's start, moved off the path to the first frame.
#pragma once

#include <pthread.h>

#include <cstddef>

namespace platform::host {

// Fontconfig reads its configuration, dozens of XML files, when a font is
// first asked for: several milliseconds in the middle of building the first
// window. Made before Qt starts, this reads it on a thread of its own while Qt
// connects to the display; Qt then finds it read. Fontconfig is the one Qt
// loaded, found at run time: where there is none, nothing is done, and
// nothing where a desktop's launcher gave a start-up id (see the source).
class FontConfigWarmUp {
  public:
    FontConfigWarmUp();
    // Waits for the thread, by then long done, and gives its stack back.
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

  private:
    pthread_t thread_{};
    bool running_ = false;
    void* stack_ = nullptr;  // its mapping, guard page included
    std::size_t stackBytes_ = 0;
};

}  // namespace platform::host
