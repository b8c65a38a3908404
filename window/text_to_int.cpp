// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The two reading rules, one pass over the text each, on unsigned arithmetic so
// that every wrap is defined.
#include "window/text_to_int.h"

namespace {

// The digit's value in Base, or -1 for a code unit that is not one of its digits.
int digitValue(char16_t c, unsigned Base) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (Base == 16) {
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    }
    return -1;
}

bool isX(char16_t c) { return c == u'x' || c == u'X'; }

// What stands before the digits: leading spaces (code 32 only), at most one
// sign, then "$", "x" or "0x" for hexadecimal. Both rules read it alike.
struct Prefix {
    bool negative = false;
    unsigned base = 10;
    std::size_t digits = 0;  // where the digits begin
};

Prefix readPrefix(std::u16string_view t) {
    Prefix p;
    std::size_t i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        p.negative = t[i] == u'-';
        ++i;
    }
    if (i < t.size() && (t[i] == u'$' || isX(t[i]))) {
        p.base = 16;
        i += 1;
    } else if (i + 1 < t.size() && t[i] == u'0' && isX(t[i + 1])) {
        p.base = 16;
        i += 2;
    }
    p.digits = i;
    return p;
}

}  // namespace

// A leading zero needs no branch of its own: read as a digit, it adds nothing.
std::int32_t TextToInt32(std::u16string_view Text) {
    const auto [negative, base, start] = readPrefix(Text);
    const std::uint32_t limit = base == 10 ? 214748364u : 0x0FFFFFFFu;
    std::uint32_t value = 0;
    for (std::size_t i = start; i < Text.size(); ++i) {
        const int digit = digitValue(Text[i], base);
        // Stopped early: the value so far, without the sign.
        if (digit < 0 || value > limit) return static_cast<std::int32_t>(value);
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int64_t TextToInt64(std::u16string_view Text) {
    const auto [negative, base, start] = readPrefix(Text);
    const std::uint64_t limit = base == 10 ? 922337203685477580u : 0x0FFFFFFFFFFFFFFFu;
    std::uint64_t value = 0;
    for (std::size_t i = start; i < Text.size(); ++i) {
        const int digit = digitValue(Text[i], base);
        // The value so far is negative when its top bit is set.
        if (digit < 0 || value > limit) break;
        value = value * base + static_cast<std::uint64_t>(digit);
    }
    return static_cast<std::int64_t>(negative ? 0u - value : value);
}
