// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "font_warm_up.h"

#include <dlfcn.h>

#include <system_error>

namespace platform::host {

FontConfigWarmUp::FontConfigWarmUp() {
    // FcInit from the fontconfig that Qt Gui links: no library of our own.
    // Fontconfig makes its one configuration atomically, so Qt asking for it
    // meanwhile costs nothing more than now.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init) return;
    try {
        thread_ = std::thread([init] { init(); });
    } catch (const std::system_error&) {
        // No thread to be had: Qt reads it when it needs it, as it would anyway.
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace platform::host
