/*
 * Checks printf-style formatting into wide and narrow strings. In FormatWString, %s takes a wide
 * string and %S or %hs a narrow one. In FormatString, %S and %ls take wide text. Output longer
 * than kMaxFormattedLength is cut to exactly that length.
 */
#include "engine/util/Format.h"

#include <gtest/gtest.h>

using namespace Jorl;

TEST(FormatTest, WideFormatTakesWideStrings)
{
    std::wstring name = L"caf\u00e9 \u0444";
    EXPECT_EQ(FormatWString(L"[%s]", name.c_str()), L"[caf\u00e9 \u0444]");
    EXPECT_EQ(FormatWString(L"[%S|%hs]", "narrow", "n2"), L"[narrow|n2]");
    EXPECT_EQ(FormatWString(L"%d/%5d/%-4d|%05d", 7, 42, 3, -12), L"7/   42/3   |-0012");
    EXPECT_EQ(FormatWString(L"%x %X %#x %o %u", 255, 255, 255, 8, 4294967295u), L"ff FF 0xff 10 4294967295");
    EXPECT_EQ(FormatWString(L"%.2f %5.1f %e", 3.14159, 2.0, 1000.0), L"3.14   2.0 1.000000e+03");
    EXPECT_EQ(FormatWString(L"%c%c%%", L'\u0444', L'x'), L"\u0444x%");
    EXPECT_EQ(FormatWString(L"%6s|%-6s|%.2s", L"ab", L"ab", L"abcdef"), L"    ab|ab    |ab");
    EXPECT_EQ(FormatWString(L"%*d|%-*d|%.*s", 4, 1, 3, 2, 1, L"xyz"), L"   1|2  |x");
}

TEST(FormatTest, NarrowFormat)
{
    EXPECT_EQ(FormatString("%s=%d", "key", -5), "key=-5");
    // é fits in one byte, as E9.
    EXPECT_EQ(FormatString("%S", L"wide\u00e9"), "wide\xe9");
    EXPECT_EQ(FormatString("%ls", L"\u0444"), "?"); // not representable in a byte
    EXPECT_EQ(FormatString("%I64d %lld %ld", (long long)1 << 40, (long long)-1, 5), "1099511627776 -1 5");
    EXPECT_EQ(FormatString("%s", (const char*)nullptr), "(null)");
    // %hd keeps the low 16 bits, so 70000 − 65536 = 4464; %hhu keeps the low 8 bits, so 258 − 256
    // = 2.
    EXPECT_EQ(FormatString("%hd %hhu", 70000, 258), "4464 2");
    EXPECT_EQ(FormatString("100%"), "100%");
}

TEST(FormatTest, LongOutputsAreWholeAndCapped)
{
    std::string two_hundred(200, 'q');
    EXPECT_EQ(FormatString("%s", two_hundred.c_str()), two_hundred);
    std::wstring wide(5000, L'\u20ac');
    EXPECT_EQ(FormatWString(L"<%s>", wide.c_str()), L"<" + wide + L">");
    // Past the cap the text is cut, never grown without bound.
    std::string huge(kMaxFormattedLength + 10, 'z');
    EXPECT_EQ(FormatString("%s%s", huge.c_str(), "tail").size(), kMaxFormattedLength);
    // A field width of 2000000 alone would pass the cap.
    EXPECT_EQ(FormatString("%2000000d", 1).size(), kMaxFormattedLength);
}
