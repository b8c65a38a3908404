// Whether a window can be opened at all, told before Qt tries (Qt aborts).
#pragma once

namespace platform {

// A one-line reason why no window system can be reached, or null when one may be.
const char* DisplayProblem();

}  // namespace platform
