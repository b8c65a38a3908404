// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Frames of a panel's one shape shown by a Wayland compositor instead of Qt:
// the shape's own image in a subsurface of the window, moved and cropped each
// frame, which Qt's painting of the panel then leaves out.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "platform/control.h"

class QWindow;

namespace platform {

namespace host {
class WaylandSprite;
}
class TPanel;
class TShape;
class WidgetWatch;

class SubsurfaceShownFrames final : public TFrameShortcut {
  public:
    explicit SubsurfaceShownFrames(TPanel& Panel);
    ~SubsurfaceShownFrames();
    SubsurfaceShownFrames(const SubsurfaceShownFrames&) = delete;
    SubsurfaceShownFrames& operator=(const SubsurfaceShownFrames&) = delete;

    // The frame in the subsurface, or false where Qt must paint it (the
    // subsurface then leaves with that paint).
    bool ShowFrame(const TGraphicControl& Control, const TBox& Old, const TBox& New) override;
    // Qt paints the shape again; the subsurface leaves with Qt's next commit.
    void Release();
    // The control the subsurface shows now, which Qt's painting leaves out; or null.
    const TGraphicControl* Shown() const { return shown_; }

  private:
    class WindowWatch;
    bool show(const TShape& Shape, const TBox& Old, const TBox& New);
    // The subsurface and what watches for it, gone.
    void drop();

    TPanel& panel_;
    std::unique_ptr<host::WaylandSprite> sprite_;
    std::unique_ptr<QObject> windowWatch_;
    std::unique_ptr<WidgetWatch> widgetWatch_;
    QPointer<QWindow> window_;                // the window it is (or was tried) for
    const TGraphicControl* shown_ = nullptr;  // the shape it shows, Qt not
    TBox shownBox_{};                         // where it shows it
};

}  // namespace platform
