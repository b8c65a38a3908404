// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The errors the layer raises. Their text is what the standard message box shows.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// What the layer raises, the base of all below.
class EPlatformError : public std::runtime_error {
  public:
    explicit EPlatformError(const std::string& Message) : std::runtime_error(Message) {}
};

// A system resource (here: a timer) could not be had.
class EOutOfResources : public EPlatformError {
  public:
    using EPlatformError::EPlatformError;
};

// A form's layout that cannot be applied: a fault that only shows when it is
// (a layout LayoutFits did not check, or a name already taken at run time).
class ELayoutError : public EPlatformError {
  public:
    using EPlatformError::EPlatformError;
};

}  // namespace platform
