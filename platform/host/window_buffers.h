// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How the windows' pixels reach the display server, chosen before Qt starts.
#pragma once

namespace platform::host {

// Sets Qt's buffer choices the user left open:
// - Wayland: no GPU client-buffer integration is loaded (the windows are
//   painted in shared memory), and Qt's notice that none was loaded is not shown.
// - X11: images go over the connection rather than through MIT-SHM. A moving
//   circle's frame is a small rectangle over the one sent a frame before, and
//   Qt's shared-memory path waits for a server round trip before it paints
//   such a rectangle again; sending it costs no wait. QT_XCB_NO_MITSHM=0
//   keeps shared memory.
void ChooseWindowBuffers();

// Whether a window shown now needs a descriptor for its buffer: under X11 with
// MIT-SHM, where the server hands the client each buffer's shared memory as a
// descriptor (assumed whenever MIT-SHM is not turned off).
bool WindowBuffersNeedDescriptors();

}  // namespace platform::host
