// The size of the frame that the window manager will put around a window, asked
// for before the window is mapped so that the outer size can be exact at once.
#pragma once

class QWidget;

namespace platform {

struct FrameMargins {
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// On X11 with a window manager that offers _NET_REQUEST_FRAME_EXTENTS, creates the
// native window, asks for the extents and waits briefly for the answer. Elsewhere,
// or without an answer, all margins are 0.
FrameMargins RequestFrameExtents(QWidget* Window);

}  // namespace platform
