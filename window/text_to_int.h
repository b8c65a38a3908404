// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The lenient reading of an edit's text as a number: leading spaces, one sign,
// a hexadecimal prefix, then digits up to the first character that does not
// fit. Never an error; every text gives a number. No Qt here.
#pragma once

#include <cstdint>
#include <string_view>

// For the steps. Reading stops before a digit when the value so far exceeds
// 214748364 (0x0FFFFFFF in hexadecimal). When it stops early the value so far
// is the result and a minus sign is not applied; at the end of the text the
// signed value is taken as 32-bit two's complement.
std::int32_t TextToInt32(std::u16string_view Text);

// For the tick interval. Reading stops before a digit when the value so far is
// negative or exceeds 922337203685477580 (0x0FFFFFFFFFFFFFFF); the sign is
// applied however reading ended. 64-bit two's complement throughout.
std::int64_t TextToInt64(std::u16string_view Text);
