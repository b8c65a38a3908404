// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The panel's painting: bevel, fill, caption, then the graphic controls on it.
#include "platform/panel.h"

#include <QPaintEvent>
#include <QPainter>

#include "platform/host/display/display.h"
#include "platform/server_frames.h"
#include "platform/subsurface_frames.h"

namespace platform {

namespace {

// Qt's paint events arrive at a private widget, which hands the dirty rectangle to the panel and
// then tells it which region Qt now holds afresh. The panel owns one of two frame shortcuts,
// chosen at construction by platform, that can show its shape without a Qt paint. A change of
// bevel, caption, controls or bounds discards what that shortcut had worked out, so later frames
// start from the new state.
class PanelWidget final : public QWidget {
  public:
    explicit PanelWidget(TPanel* Panel) : panel_(Panel) {
        // Every pixel of a paint event is painted, so Qt need not clear first.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent* Event) override {
        QPainter painter(this);
        panel_->PaintArea(painter, Event->rect());
        painter.end();
        panel_->Repainted(Event->region());
    }

  private:
    TPanel* panel_;
};

}  // namespace

// The widget gets this before the panel's own members are built; its constructor only stores the
// pointer.
TPanel::TPanel(TComponent* Owner) : TWinControl(Owner, new PanelWidget(this)) {
    SetTabStop(false);
    if (host::OnWayland()) {
        subsurfaceFrames_ = std::make_unique<SubsurfaceShownFrames>(*this);
        SetFrameShortcut(subsurfaceFrames_.get());
    } else {
        serverFrames_ = std::make_unique<ServerDrawnFrames>(*this);
        SetFrameShortcut(serverFrames_.get());
    }
}

// The body runs before the unique_ptr members are destroyed, so the base class is not left
// pointing at a dead shortcut.
TPanel::~TPanel() { SetFrameShortcut(nullptr); }

QRect TPanel::Inside() const {
    const QRect client = Widget()->rect();
    // The same test as in PaintArea, so that both agree on the fill: a 100 by 50 client gives 98
    // by 48 at (1, 1).
    if (bevelOuter_ != bvNone && client.width() > 1 && client.height() > 1)
        return client.adjusted(1, 1, -1, -1);
    return client;
}

std::uint64_t TPanel::ServerFrames() const { return serverFrames_ ? serverFrames_->Frames() : 0; }

bool TPanel::SubsurfaceShows() const {
    return subsurfaceFrames_ && subsurfaceFrames_->Shown() != nullptr;
}

void TPanel::dropFrames() {
    if (serverFrames_) serverFrames_->DropPlan();
    if (subsurfaceFrames_) subsurfaceFrames_->Release();
}

void TPanel::Repainted(const QRegion& Region) const {
    if (serverFrames_) serverFrames_->Repainted(Region);
}

void TPanel::BoundsChanged(const TBox& Old) {
    // Qt moves an opaque widget by copying its own pixels: those of the
    // places the server drew over are painted anew first.
    if (serverFrames_) serverFrames_->Moving();
    if (subsurfaceFrames_) subsurfaceFrames_->Release();
    TWinControl::BoundsChanged(Old);
}

void TPanel::SetBevelOuter(TBevelCut Value) {
    if (Value == bevelOuter_) return;
    bevelOuter_ = Value;
    dropFrames();
    if (Widget()) Widget()->update();
}

void TPanel::CaptionChanged() {
    dropFrames();
    if (Widget()) Widget()->update();
}

void TPanel::PaintArea(QPainter& Painter, const QRect& Area) const {
    const QWidget* widget = Widget();
    const QRect client = widget->rect();
    const QPalette& palette = widget->palette();
    Painter.setClipRect(Area);

    QRect inner = client;
    if (bevelOuter_ != bvNone && client.width() > 1 && client.height() > 1) {
        const QColor light = ToQColor(clBtnHighlight, palette);
        const QColor dark = ToQColor(clBtnShadow, palette);
        const QColor topLeft = bevelOuter_ == bvRaised ? light : dark;
        const QColor bottomRight = bevelOuter_ == bvRaised ? dark : light;
        const int right = client.right(), bottom = client.bottom();
        // The four strips meet without overlapping: in a 10 by 6 client the top takes x 0 to 8,
        // the left y 1 to 4, the right all of x 9, and the bottom x 0 to 8 of y 5.
        Painter.fillRect(QRect(0, 0, client.width() - 1, 1), topLeft);
        Painter.fillRect(QRect(0, 1, 1, client.height() - 2), topLeft);
        Painter.fillRect(QRect(right, 0, 1, client.height()), bottomRight);
        Painter.fillRect(QRect(0, bottom, client.width() - 1, 1), bottomRight);
        inner = client.adjusted(1, 1, -1, -1);
    }
    Painter.fillRect(inner.intersected(Area), ToQColor(Color(), palette));
    if (!Caption().empty()) {
        Painter.setPen(palette.color(QPalette::WindowText));
        // Centred in the whole inside, not in Area, so a partial repaint puts the text where a
        // full one does; the clip cuts the rest.
        Painter.drawText(inner, Qt::AlignCenter, QString::fromStdString(Caption()));
    }
    PaintGraphicControls(Painter, Area, subsurfaceFrames_ ? subsurfaceFrames_->Shown() : nullptr);
}

}  // namespace platform
