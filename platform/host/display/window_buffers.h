// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// How the windows' pixels reach the display server, chosen before Qt starts.
#pragma once

namespace platform::host {

// Sets Qt's buffer choices the user left open:
// - Wayland: no GPU client-buffer integration is loaded (the windows are
//   painted in shared memory), and Qt's notice that none was loaded is not shown.
// - X11: Qt's own choice, MIT-SHM where the server offers it: the picture Qt
//   keeps of a window is memory the server shares rather than a copy the
//   program keeps alone. Qt paints few frames of its own there (the moving
//   circle is drawn by the server), so its shared-memory path's wait for the
//   server before it paints over its last frame costs next to nothing.
//   QT_XCB_NO_MITSHM=0 reads as "use it" too; any other value turns it off.
void ChooseWindowBuffers();

// Whether a window shown now needs a descriptor for its buffer: under X11 with
// MIT-SHM, where the server hands the client each buffer's shared memory as a
// descriptor (assumed whenever MIT-SHM is not turned off).
bool WindowBuffersNeedDescriptors();

}  // namespace platform::host
