// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The errors the layer raises. Their text is what the standard message box shows.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
};

// A system resource (here: a timer) could not be had.
class EOutOfResources : public Exception {
  public:
    using Exception::Exception;
};

}  // namespace platform
