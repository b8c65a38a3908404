// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// A libFuzzer target for the two reading rules. Beyond not crashing, it checks
// what must hold for every text: once a character stops reading, nothing after
// it counts; leading spaces and a plus sign change nothing; TextToInt64 always
// applies its sign, TextToInt32 only when reading reaches the end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/wrapping_reference.h"
#include "window/text_to_int.h"

namespace {

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Code units that never continue a number, of several kinds.
constexpr char16_t kStoppers[] = {u'g', u'.', u'\t', 0x00A0, 0x0436, 0xFF11, 0xD800, 0xDFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An odd size reads the bytes as code units (mostly ASCII), an even size
    // as little-endian pairs (any code unit, surrogates included).
    std::u16string text;
    if (size % 2 == 1) {
        for (std::size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
    } else {
        for (std::size_t i = 0; i + 1 < size; i += 2)
            text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    }

    const std::int32_t v32 = TextToInt32(text);
    const std::int64_t v64 = TextToInt64(text);
    const bool hasMinus = text.find(u'-') != std::u16string::npos;

    for (char16_t stop : kStoppers) {
        const std::u16string stopped = text + stop;
        const std::int32_t s32 = TextToInt32(stopped);
        const std::int64_t s64 = TextToInt64(stopped);
        check(TextToInt32(stopped + u"123x-$") == s32, "32: text after a stop counts");
        check(TextToInt64(stopped + u"123x-$") == s64, "64: text after a stop counts");
        check(s64 == v64, "64: appending a stopping character changed the result");
        if (!hasMinus) {
            check(s32 == v32, "32: a stop changed an unsigned result");
        } else {
            check(s32 == v32 || s32 == WrappingNegate(v32),
                  "32: a stop did more than drop the sign");
        }
    }

    check(TextToInt32(u"   " + text) == v32, "32: leading spaces counted");
    check(TextToInt64(u"   " + text) == v64, "64: leading spaces counted");

    if (!text.empty() && (isDigit(text[0]) || text[0] == u'$' || text[0] == u'x')) {
        check(TextToInt32(u"+" + text) == v32, "32: a plus sign counted");
        check(TextToInt64(u"+" + text) == v64, "64: a plus sign counted");
        check(TextToInt64(u"-" + text) == WrappingNegate(v64),
              "64: the minus sign was not applied");
    }

    // Short plain decimals read the same by both rules.
    if (!text.empty() && text.size() <= 9 && text[0] != u'0') {
        bool plain = true;
        for (char16_t c : text) plain = plain && isDigit(c);
        if (plain) check(static_cast<std::int64_t>(v32) == v64, "plain decimal differs");
    }
    return 0;
}
