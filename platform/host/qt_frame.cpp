// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
#include "qt_frame.h"

#include <QWindow>

#include "display.h"

namespace platform::host {

FrameMargins QtFrameMargins(const QWindow* Window) {
    if (!Window || !Window->handle() || !OnWayland()) return {};
    const QMargins m = Window->frameMargins();
    return {m.left(), m.right(), m.top(), m.bottom()};
}

}  // namespace platform::host
