// Under Wayland the windows are painted into shared memory: Qt need not load a
// GPU client-buffer integration (Mesa's EGL) that nothing here uses.
#pragma once

namespace platform {

// Before Qt starts: unless the user chose a client-buffer integration, none is
// loaded, and Qt's warning that it loaded none is not shown.
void PreferSharedMemoryBuffers();

}  // namespace platform
