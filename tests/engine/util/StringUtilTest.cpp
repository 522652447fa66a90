/*
 * Tests the string helpers. They cover ASCII-only case mapping, and narrow/wide conversion that
 * keeps each byte's numeric value. They also cover UTF-8 conversion with surrogate pairs and
 * replacement characters, trimming, and strict integer and decimal parsing. The rest check
 * thousands grouping, XML entity decoding and case-insensitive search.
 */
#include "engine/util/StringUtil.h"

#include <gtest/gtest.h>

using namespace Jorl;

TEST(StringUtilTest, CaseMappingTouchesOnlyAsciiLetters)
{
    EXPECT_EQ(StringToUpper("abz{AZ\xe9"), "ABZ{AZ\xe9");
    EXPECT_EQ(StringToLower("ABZ@az\xc9"), "abz@az\xc9");
    EXPECT_EQ(WStringToUpper(L"ab\u00e9\u0444"), L"AB\u00e9\u0444");
}

TEST(StringUtilTest, NarrowWideRoundTripsAbove127)
{
    std::string bytes;
    // Index i holds value i + 1, so index 0xE8 checks that a byte above 127 is not sign-extended
    // when widened.
    for (int i = 1; i < 256; ++i)
        bytes += char(i);
    std::wstring wide = StringToWString(bytes);
    ASSERT_EQ(wide.size(), 255u);
    EXPECT_EQ(wide[0xE8], wchar_t(0xE9));
    EXPECT_EQ(WStringToString(wide), bytes);
    // One character above 255 empties the whole result.
    EXPECT_EQ(WStringToString(L"abc\u0100"), "");
}

TEST(StringUtilTest, Utf8AtTheSystemBoundary)
{
    std::wstring text = L"a\u00e9\u20ac";
    text += wchar_t(0xD83D);
    text += wchar_t(0xDE00); // a surrogate pair
    // The surrogate pair becomes one four-byte sequence, and decoding splits it back into the same
    // two units.
    std::string utf8 = WStringToUtf8(text);
    EXPECT_EQ(utf8, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
    EXPECT_EQ(Utf8ToWString(utf8), text);
    // Each invalid or cut-off byte becomes its own replacement character.
    EXPECT_EQ(Utf8ToWString("\xff\xc3"), std::wstring(L"\ufffd\ufffd"));
}

TEST(StringUtilTest, Trim)
{
    EXPECT_EQ(TrimString(" \t\r\n\v\fab c \n"), "ab c");
    EXPECT_EQ(TrimString(" \t "), "");
    // Only the ASCII whitespace characters are trimmed; byte 0xA0 stays on both sides.
    EXPECT_EQ(TrimString("\xa0x\xa0"), "\xa0x\xa0");
}

// The parser takes an optional '-' and then digits, or an 'x' or 'X' for hex. After a '0' that
// marker is accepted only without a sign, so "-x1F" is -31 while "-0x10" fails. A bare "0x" or "-"
// parses as 0. On failure the output becomes 0 rather than keeping 123. Digits wrap at 32 bits, so
// 4294967295 gives -1.
TEST(StringUtilTest, IntegerParsing)
{
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"0x10", true, 16},  {"0x1F", true, 31},    {"0X1f", true, 31}, {"-x1F", true, -31},
        {"-0x10", false, 0}, {"0x", true, 0},       {"-", true, 0},     {"", false, 0},
        {"+5", false, 0},    {" 5", false, 0},      {"12a", false, 0},  {"-42", true, -42},
        {"2147483647", true, 2147483647}, {"4294967295", true, -1}, // 32-bit wrap
        {"1x2", false, 0},
    };
    for (const auto& c : cases) {
        int v = 123;
        EXPECT_EQ(StringToInt(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        int w = 123;
        // The wide parser must give the same answer and value for the widened text.
        EXPECT_EQ(WStringToInt(StringToWString(c.text), &w), c.ok) << c.text;
        EXPECT_EQ(w, c.value) << c.text;
    }
}

// Digits with at most one point are accepted, and either side of the point may be empty ("." gives
// 0). An exponent or a '+' fails, and failure writes 0 to the output.
TEST(StringUtilTest, RealParsing)
{
    struct Case {
        const wchar_t* text;
        bool ok;
        double value;
    } cases[] = {
        {L"-2.25", true, -2.25}, {L"1e3", false, 0}, {L"1.", true, 1}, {L".5", true, 0.5},
        {L".", true, 0},         {L"", false, 0},    {L"1.2.3", false, 0}, {L"+1", false, 0},
        {L"10", true, 10},
    };
    for (const auto& c : cases) {
        double v = 9;
        EXPECT_EQ(WStringToDouble(c.text, &v), c.ok);
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST(StringUtilTest, Thousands)
{
    EXPECT_EQ(FormatThousands(1200000), L"1,200,000");
    EXPECT_EQ(FormatThousands(999), L"999");
    EXPECT_EQ(FormatThousands(1000), L"1,000");
    EXPECT_EQ(FormatThousands(0), L"0");
}

// Named entities are matched exactly, and numeric ones may be decimal or x-hex. A code point above
// 0xFFFF comes out as a surrogate pair. An entity that names nothing known, or no allowed
// character, is replaced by a lone '&', as "& b;" is. Without a semicolon the text is left as it
// is.
TEST(StringUtilTest, XmlEntities)
{
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"a &amp; b", L"a & b"},
        {L"x&cr;y", L"x\ny"},
        {L"a & b; c", L"a & c"},
        {L"&#65;&#x41;&#x4a;&#9;", L"AAJ\t"},
        {L"&#x1F600;", L"\xD83D\xDE00"},
        {L"&#0;&#xD800;&#x110000;&#;&#x;&#6A;&#123456789;", L"&&&&&&&"}, // not characters a file may hold
        {L"&lt;&gt;&quot;&apos;&nbsp;", L"<>\"' "},
        {L"no semicolon &amp", L"no semicolon &amp"},
        {L"&AMP;", L"&"}, // names are compared exactly
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeXMLEntities(c.in), c.out);
}

// The result is the first match index or -1. An empty needle matches at 0 in a non-empty text but
// not in an empty one.
TEST(StringUtilTest, FindNoCase)
{
    EXPECT_EQ(FindNoCase("xxabcabc", "ABC"), 2);
    EXPECT_EQ(FindNoCase("xx", "xxx"), -1);
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    EXPECT_EQ(FindNoCase("", ""), -1);
    EXPECT_EQ(FindNoCase("Hello World", "WORLD"), 6);
}
