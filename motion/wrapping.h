// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// Two's-complement arithmetic that wraps without undefined behaviour: through
// unsigned arithmetic, which is defined to wrap; converting back to a signed
// type is modular since C++20. The bounce rule and the tests' reference rules
// use these.
#pragma once

#include <cstdint>

// V reduced modulo 2^32 into the int32 range.
constexpr std::int32_t Wrap32(std::int64_t V) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(V)));
}

constexpr std::int32_t WrappingAdd(std::int32_t A, std::int32_t B) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(A) + static_cast<std::uint32_t>(B));
}

constexpr std::int32_t WrappingNegate(std::int32_t A) {
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(A));
}

constexpr std::int64_t WrappingNegate(std::int64_t A) {
    return static_cast<std::int64_t>(std::uint64_t{0} - static_cast<std::uint64_t>(A));
}
