// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The tests' reference arithmetic beside the program's wrapping helpers: a
// rule computed in 64 bits and reduced to 32, and a 64-bit negation that
// wraps (for the 64-bit reading rule).
#pragma once

#include <cstdint>

#include "motion/wrapping.h"

// V reduced modulo 2^32 into the int32 range.
constexpr std::int32_t Wrap32(std::int64_t V) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(V)));
}

constexpr std::int64_t WrappingNegate(std::int64_t A) {
    return static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(A));
}
