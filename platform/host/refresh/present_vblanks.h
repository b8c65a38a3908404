// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The screen's vblanks as the X server's Present extension reports them.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QLoggingCategory>
#include <cstdint>
#include <memory>
#include <optional>

#include "refresh/frame_clock.h"

struct xcb_connection_t;

namespace platform::host {

// Where the refresh slots come from, for the vblanks here and the program's
// frame clock: QT_LOGGING_RULES=tivolan.frames.debug=true tells.
Q_DECLARE_LOGGING_CATEGORY(lcFrames)

// Vblank times from the Present extension on Qt's own xcb connection: one
// notification is asked for at a time, and only while frames are painted
// close enough together for the grid to matter (see VblankAsking).
class PresentVblanks final : public QAbstractNativeEventFilter {
  public:
    // Asks the X server about the extension without waiting for the answer,
    // so that Open finds it come; false off X11.
    static bool Prefetch();
    // Null off X11 or where the server has no Present.
    static std::unique_ptr<PresentVblanks> Open();
    ~PresentVblanks() override;
    PresentVblanks(const PresentVblanks&) = delete;
    PresentVblanks& operator=(const PresentVblanks&) = delete;

    // The vblank grid, once one notification has come.
    std::optional<SlotGrid> Grid() const { return vblanks_.Grid(); }

    // A frame was painted: asks for the next vblank as VblankAsking says.
    void FramePainted(std::int64_t TimeNs);

    bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override;

  private:
    PresentVblanks(xcb_connection_t* Connection, std::uint8_t Opcode, std::uint32_t Root);
    void vblank(std::uint64_t Ust, std::uint64_t Msc);

    xcb_connection_t* connection_;
    std::uint8_t opcode_;
    std::uint32_t root_;
    std::uint32_t eventId_;
    std::uint32_t serial_ = 0;
    VblankGrid vblanks_;
    VblankAsking asking_;
};

}  // namespace platform::host
