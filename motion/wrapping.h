// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Two's-complement arithmetic that wraps without undefined behaviour: through
// unsigned arithmetic, which is defined to wrap; converting back to a signed
// type is modular since C++20. The bounce rule uses these.
#pragma once

#include <cstdint>

constexpr std::int32_t WrappingAdd(std::int32_t A, std::int32_t B) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

constexpr std::int32_t WrappingNegate(std::int32_t A) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(A));
}
