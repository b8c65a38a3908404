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

// Leading spaces (code 32 only) and at most one sign.
std::size_t skipSpacesAndSign(std::u16string_view t, bool& negative) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == u' ') ++i;
    negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    return i;
}

bool isX(char16_t c) { return c == u'x' || c == u'X'; }

}  // namespace

std::int32_t TextToInt32(std::u16string_view Text) {
    bool negative = false;
    std::size_t i = skipSpacesAndSign(Text, negative);
    unsigned base = 10;
    if (i < Text.size()) {
        const char16_t c = Text[i];
        if (c == u'$' || isX(c)) {
            base = 16;
            i += 1;
        } else if (c == u'0') {
            if (i + 1 == Text.size()) return 0;
            if (isX(Text[i + 1])) {
                base = 16;
                i += 2;
            } else {
                i += 1;  // one leading zero goes; decimal from the next character
            }
        }
    }
    // Nothing left after spaces, sign or prefix: an early stop at 0.
    if (i >= Text.size()) return 0;

    const std::uint32_t limit = base == 10 ? 214748364u : 0x0FFFFFFFu;
    std::uint32_t value = 0;
    for (; i < Text.size(); ++i) {
        const int digit = digitValue(Text[i], base);
        // Stopped early: the value so far, without the sign.
        if (digit < 0 || value > limit) return static_cast<std::int32_t>(value);
        value = value * base + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int64_t TextToInt64(std::u16string_view Text) {
    bool negative = false;
    std::size_t i = skipSpacesAndSign(Text, negative);
    unsigned base = 10;
    if (i < Text.size()) {
        if (Text[i] == u'$' || isX(Text[i])) {
            base = 16;
            i += 1;
        } else if (Text[i] == u'0' && i + 1 < Text.size() && isX(Text[i + 1])) {
            base = 16;
            i += 2;
        }
    }

    const std::uint64_t limit = base == 10 ? 922337203685477580u : 0x0FFFFFFFFFFFFFFFu;
    std::uint64_t value = 0;
    for (; i < Text.size(); ++i) {
        const int digit = digitValue(Text[i], base);
        // The value so far is negative when its top bit is set.
        if (digit < 0 || value > limit) break;
        value = value * base + static_cast<std::uint64_t>(digit);
    }
    return static_cast<std::int64_t>(negative ? 0u - value : value);
}
