// SPDX-FileCopyrightText: 2026 The Tivolan developers
// SPDX-License-Identifier: MIT
// The two reading rules side by side on one table: the worked readings, and
// the cases that set the rules apart (early stop with a sign, the limits, the
// single leading zero, prefixes alone, code units the rules do not name).
#include "window/text_to_int.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Reading {
    std::u16string text;
    std::int32_t step;       // TextToInt32
    std::uint32_t interval;  // low 32 bits of TextToInt64
    std::int64_t wide;       // TextToInt64 itself
};

std::string show(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[12];
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return '"' + out + '"';
}

const Reading kReadings[] = {
    // The worked readings.
    {u"", 0, 0, 0},
    {u"15", 15, 15, 15},
    {u"+15", 15, 15, 15},
    {u"015", 15, 15, 15},
    {u"   15", 15, 15, 15},
    {u"-15", -15, 4294967281u, -15},
    {u"-", 0, 0, 0},
    {u"+", 0, 0, 0},
    {u" ", 0, 0, 0},
    {u"- 15", 0, 0, 0},
    {u"--15", 0, 0, 0},
    {u"15a", 15, 15, 15},
    {u"15 ", 15, 15, 15},
    {u"12.5", 12, 12, 12},
    {u"-15a", 15, 4294967281u, -15},
    {u"-15 ", 15, 4294967281u, -15},
    {u"$1F", 31, 31, 31},
    {u"0x1F", 31, 31, 31},
    {u"0X1f", 31, 31, 31},
    {u"x1F", 31, 31, 31},
    {u"-$1F", -31, 4294967265u, -31},
    {u"-0x1F", -31, 4294967265u, -31},
    {u"$", 0, 0, 0},
    {u"0x", 0, 0, 0},
    {u"0a", 0, 0, 0},
    {u"abc", 0, 0, 0},
    {u"Шаг", 0, 0, 0},
    {u"1e3", 1, 1, 1},
    {u"2147483647", 2147483647, 2147483647u, 2147483647},
    {u"2147483648", -2147483647 - 1, 2147483648u, 2147483648},
    {u"2147483650", 214748365, 2147483650u, 2147483650},
    {u"4294967296", 429496729, 0, 4294967296},
    {u"$FFFFFFFF", -1, 4294967295u, 4294967295},

    // Where the rules part.
    {u"-2147483648", -2147483647 - 1, 2147483648u, -2147483648},
    {u"-2147483649", 2147483647, 2147483647u, -2147483649},
    {u"2147483649a", -2147483647, 2147483649u, 2147483649},  // stopped: value, no sign
    {u"-214748365a", 214748365, 4080218931u, -214748365},
    {u"21474836470", 2147483647, 4294967286u, 21474836470},  // 32-bit limit stops the last digit
    {u"0", 0, 0, 0},
    {u"-0", 0, 0, 0},
    {u"00", 0, 0, 0},
    {u"007", 7, 7, 7},    // leading zeros are ordinary digits
    {u"00x1F", 0, 0, 0},  // "x" after a leading zero is no prefix
    {u"0$1F", 0, 0, 0},
    {u"0 ", 0, 0, 0},
    {u"0-5", 0, 0, 0},
    {u"-0x", 0, 0, 0},
    {u"0x-1", 0, 0, 0},
    {u"$$1", 0, 0, 0},
    {u"+-1", 0, 0, 0},
    {u"$fffffff", 0x0FFFFFFF, 0x0FFFFFFFu, 0x0FFFFFFF},
    {u"$10000000", 0x10000000, 0x10000000u, 0x10000000},
    {u"$100000000", 0x10000000, 0, 0x100000000},  // 32-bit hex limit stops the ninth digit
    {u"$fg", 15, 15, 15},
    {u"9223372036854775807", 922337203, 4294967295u, 9223372036854775807},
    {u"9223372036854775808", 922337203, 0, -9223372036854775807 - 1},  // wraps, then stops
    {u"92233720368547758089", 922337203, 0, -9223372036854775807 - 1},
    {u"-9223372036854775808", 922337203, 0, -9223372036854775807 - 1},
    {u"9223372036854775810", 922337203, 3435973837u, 922337203685477581},  // 64-bit limit stops
    {u"$7FFFFFFFFFFFFFFF", 0x7FFFFFFF, 4294967295u, 9223372036854775807},
    {u"$FFFFFFFFFFFFFFFF", -1, 4294967295u, -1},
    {u"$FFFFFFFFFFFFFFFF1", -1, 4294967295u, -1},  // negative so far: stops
    {u"-$FFFFFFFFFFFFFFFF", -1, 1, 1},

    // Code units the rules do not name stop reading, wherever they stand.
    {u"\t15", 0, 0, 0},
    {u"\u00A015", 0, 0, 0},  // no-break space
    {u"1\u00A05", 1, 1, 1},
    {u"\uFF11\uFF15", 0, 0, 0},  // fullwidth digits
    {u"1\u0665", 1, 1, 1},       // Arabic-Indic five
    {u"7\xD800", 7, 7, 7},       // a lone high surrogate
    {u"\xDC00"
     u"7",
     0, 0, 0},                          // a lone low surrogate
    {u"\U0001D7D57", 0, 0, 0},          // mathematical bold seven, a surrogate pair
    {u"-7\u200F", 7, 4294967289u, -7},  // right-to-left mark after the number
    {u"\u200F-7", 0, 0, 0},
    {std::u16string(u"1\0"
                    u"2",
                    3),
     1, 1, 1},  // an embedded NUL
    {u"\uFF04"
     u"1F",
     0, 0, 0},  // fullwidth dollar
    {u"\u0445"
     u"1F",
     0, 0, 0},  // Cyrillic х looks like x
};

void PrintTo(const Reading& r, std::ostream* os) { *os << show(r.text); }

class ReadingTest : public testing::TestWithParam<Reading> {};

TEST_P(ReadingTest, BothRulesReadTheTextAsTheTableSays) {
    const Reading& r = GetParam();
    EXPECT_EQ(TextToInt32(r.text), r.step) << show(r.text);
    EXPECT_EQ(TextToInt64(r.text), r.wide) << show(r.text);
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::uint64_t>(TextToInt64(r.text))),
              r.interval)
        << show(r.text);
}

// A row's name made from its text, as readable as gtest's names allow: letters
// and digits stand for themselves, other code units are named, and a name
// already given gets a number.
std::string rowName(const std::u16string& text) {
    static std::vector<std::string> given;
    std::string name;
    auto word = [&name](const std::string& w) {
        if (!name.empty() && name.back() != '_') name += '_';
        name += w;
        name += '_';
    };
    for (char16_t c : text) {
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) {
            name += static_cast<char>(c);
        } else if (c == u' ') {
            word("space");
        } else if (c == u'-') {
            word("minus");
        } else if (c == u'+') {
            word("plus");
        } else if (c == u'$') {
            word("dollar");
        } else if (c == u'.') {
            word("dot");
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "u%04X", static_cast<unsigned>(c));
            word(buf);
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    if (name.empty()) name = "empty";
    const std::string base = name;
    for (int n = 2; std::find(given.begin(), given.end(), name) != given.end(); ++n)
        name = base + "_" + std::to_string(n);
    given.push_back(name);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, ReadingTest, testing::ValuesIn(kReadings),
                         [](const testing::TestParamInfo<Reading>& row) {
                             return rowName(row.param.text);
                         });

// A long text of spaces before a digit, longer than QLineEdit's default limit.
TEST(Reading, SpacesOfAnyLengthBeforeTheNumber) {
    std::u16string text(40000, u' ');
    text += u"9";
    EXPECT_EQ(TextToInt32(text), 9);
    EXPECT_EQ(TextToInt64(text), 9);
    std::u16string digits(100000, u'1');
    EXPECT_EQ(TextToInt32(digits), 1111111111);
    EXPECT_EQ(TextToInt64(digits), 1111111111111111111);
}

}  // namespace
