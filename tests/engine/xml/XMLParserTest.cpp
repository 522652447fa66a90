/*
 * Checks the XML tokenizer by parsing files written to a temporary folder or stored in an archive,
 * then comparing each token, rendered as one line of text, with expected strings. ParseBytes
 * writes the bytes out. ParseFile optionally forces a decoder, calls NextToken until it returns
 * false, then records HasFailed, the error text and the line count. The Cases table covers white
 * space, tag forms, attributes, entities, errors, and UTF-8 and UTF-16 decoding. The other tests
 * cover state after an error, the attribute helpers, reads split across block boundaries, and disk
 * versus archive input.
 */
#include "engine/xml/XMLParser.h"

#include "engine/pak/PakInterface.h"
#include "tests/engine/pak/TestFiles.h"
#include "tools/mkpak/PakWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Jorl::XMLParser;
using Jorl::XMLToken;
using namespace std::string_literals;

namespace {

std::string Escape(const std::wstring& s)
{
    std::string out;
    for (wchar_t c : s) {
        if (c == L'\n')
            out += "\\n";
        else if (c == L'\r')
            out += "\\r";
        else if (c == L'\t')
            out += "\\t";
        else if (c >= 0x20 && c < 0x7F)
            out += char(c);
        else {
            char buf[16];
            // Upper-case hex, padded to four digits; the 16-byte buffer also fits the longer
            // escape a 32-bit unit could need.
            std::snprintf(buf, sizeof buf, "\\u%04X", unsigned(c));
            out += buf;
        }
    }
    return out;
}

// type|section|value[|instruction][ name=value...]
std::string Render(const XMLToken& t)
{
    // The section is the slash-joined path of open elements, as the expected strings show
    // (Root/T), and is empty at the top level. The instruction field is added only when non-empty,
    // so a declaration renders as 4||xml| version="1.0". Attributes follow the container's
    // iteration order; the expectations list them by name, as in a=8 b=0 c=9 for a tag written a,
    // c, b.
    std::string s = std::to_string(t.mType) + "|" + Escape(t.mSection) + "|" + Escape(t.mValue);
    if (!t.mInstruction.empty())
        s += "|" + Escape(t.mInstruction);
    for (const auto& [name, value] : t.mAttributes)
        s += " " + Escape(name) + "=" + Escape(value);
    return s;
}

// One parse: the rendered tokens up to the end or the failure, the failed flag, the escaped error
// text, and the line number after the last call. The line stays 0 when Open fails.
struct Parsed {
    std::vector<std::string> tokens;
    bool failed = false;
    std::string error;
    int line = 0;
};

// An encoding below zero leaves the choice to the parser's sniffing; otherwise SetEncoding is
// called before Open.
Parsed ParseFile(const std::string& path, int encoding = -1)
{
    Parsed p;
    XMLParser parser;
    if (encoding >= 0)
        parser.SetEncoding(encoding);
    if (!parser.Open(path)) {
        p.failed = true;
        p.error = Escape(parser.GetErrorText());
        return p;
    }
    XMLToken token;
    // NextToken returns false both at the end of input and on an error, so HasFailed is read
    // afterwards to tell the two apart.
    while (parser.NextToken(&token))
        p.tokens.push_back(Render(token));
    p.failed = parser.HasFailed();
    p.error = Escape(parser.GetErrorText());
    p.line = parser.GetLineNumber();
    return p;
}

// Gives each call its own temporary folder so cases never read each other's file; the parse
// finishes before dir goes out of scope.
Parsed ParseBytes(const std::string& bytes, int encoding = -1)
{
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "in.xml", bytes);
    return ParseFile(dir / "in.xml", encoding);
}

// ASCII text as UTF-16 bytes, optionally behind a byte-order mark.
std::string Utf16(const std::u16string& text, bool bigEndian, bool mark)
{
    std::string out;
    // Writes one 16-bit unit as two bytes, low byte first unless big-endian. '<' (0x003C) becomes
    // 3C 00, or 00 3C; the mark 0xFEFF becomes FF FE, or FE FF.
    auto put = [&](char16_t u) {
        char lo = char(u & 0xFF), hi = char(u >> 8);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    if (mark)
        put(0xFEFF);
    for (char16_t u : text)
        put(u);
    return out;
}

// One row of the table. An encoding of -1 lets the parser sniff. The tokens are those expected
// before the end or the failure, so error rows also show how far reading got.
struct Case {
    const char* name;
    std::string input;
    int encoding; // -1: sniffed
    std::vector<std::string> tokens;
    const char* error; // null: ends without error
};

const std::vector<Case>& Cases()
{
    // Notable rules: under Root/T a space in text is doubled (Hi there gives Hi  there), while
    // other text collapses. A value ending in '/' closes its tag. '=' is dropped from
    // double-quoted values, and single quotes stay in the value. In the broken-pair row the bytes
    // 3D D8 form the lead unit 0xD83D and the next unit is 'x', so reading stops after <a> with no
    // error.
    static const std::vector<Case> cases = {
        {"empty file", "", -1, {}, nullptr},
        {"only white space", " \n\t \r\n", -1, {}, nullptr},
        {"root and T keep spaces",
         "<Root>\n  <T key=\"A\">Hi there</T>\n</Root>",
         -1,
         {"1||Root", "1|Root|T key=A", "3|Root/T|Hi  there", "2|Root/T|T", "2|Root|Root"},
         nullptr},
        {"T text starting with white space", "<Root><T>\tx</T></Root>", -1,
         {"1||Root", "1|Root|T", "3|Root/T|\\tx", "2|Root/T|T", "2|Root|Root"}, nullptr},
        {"text collapses elsewhere", "<a>  one\n  two  </a>", -1, {"1||a", "3|a|one two", "2|a|a"}, nullptr},
        {"nested T collapses", "<Root><x><T>one  two</T></x></Root>", -1,
         {"1||Root", "1|Root|x", "1|Root/x|T", "3|Root/x/T|one two", "2|Root/x/T|T", "2|Root/x|x", "2|Root|Root"},
         nullptr},
        {"self-closing with space", "<a k=\"v\" />", -1, {"1||a k=v", "2|a|a"}, nullptr},
        {"self-closing without space", "<a k=\"v\"/>", -1, {"1||a k=v", "2|a|a"}, nullptr},
        {"self-closing bare", "<r><a/></r>", -1, {"1||r", "1|r|a", "2|r/a|a", "2|r|r"}, nullptr},
        {"value ending in slash closes", "<a p=\"dir/\">", -1, {"1||a p=dir", "2|a|a"}, nullptr},
        {"spaces around equals, bare name", "<a x = \"1\" y></a>", -1, {"1||a x=1 y=", "2|a|a"}, nullptr},
        {"equals dropped, single quotes kept", "<a v=\"p=q\" s='z'></a>", -1, {"1||a s='z' v=pq", "2|a|a"}, nullptr},
        {"duplicate attribute keeps the last", "<a k=\"1\" k=\"2\"/>", -1, {"1||a k=2", "2|a|a"}, nullptr},
        {"comment skipped", "<!-- hi --><a/>", -1, {"1||a", "2|a|a"}, nullptr},
        {"comment glued to a letter is a tag", "<r><!--x--></r>", -1, {"1||r", "1|r|!--x--"},
         "End 'r' Doesn't Match Start '!--x--'"},
        {"declaration", "<?xml version=\"1.0\"?><a/>", -1, {"4||xml| version=\"1.0\"", "1||a", "2|a|a"}, nullptr},
        {"entities decoded", "<a t=\"&lt;&amp;\">x &amp; y &foo;</a>", -1, {"1||a t=<&", "3|a|x & y &", "2|a|a"},
         nullptr},
        {"ampersands without ';'", "<a>x & y &amp</a>", -1, {"1||a", "3|a|x & y &amp", "2|a|a"}, nullptr},
        {"'>' in text", "<a>x > y</a>", -1, {"1||a"}, "Unexpected '>'"},
        {"quoted '<' '>' in text", "<a>say \"<b>\" ok</a>", -1, {"1||a", "3|a|say \"<b>\" ok", "2|a|a"}, nullptr},
        {"'>' at the top", ">", -1, {}, "Unexpected '>'"},
        {"'<' inside a tag", "<a <b>", -1, {}, "Unexpected '<'"},
        {"end tag at the top", "</a>", -1, {}, "Unexpected End"},
        {"end tag mismatch", "<a></b>", -1, {"1||a"}, "End 'b' Doesn't Match Start 'a'"},
        {"end inside a tag", "<a", -1, {}, "Unexpected End of File"},
        {"end inside text", "<a>text", -1, {"1||a"}, "Unexpected End of File"},
        {"trailing white space", "<a></a>\n\n  ", -1, {"1||a", "2|a|a"}, nullptr},
        {"control character", "<a>\x01</a>", -1, {"1||a"}, "Illegal Character"},
        {"control character in quotes", "<a v=\"\x01\"/>", -1, {"1||a v=\\u0001", "2|a|a"}, nullptr},
        {"no-break space is white space", "<a>x\xA0y</a>", -1, {"1||a", "3|a|x y", "2|a|a"}, nullptr},
        {"UTF-8 mark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", -1, {"1||a", "3|a|\\u00E9", "2|a|a"}, nullptr},
        {"UTF-8 without mark reads bytes", "<a>\xC3\xA9</a>", -1, {"1||a", "3|a|\\u00C3\\u00A9", "2|a|a"}, nullptr},
        {"UTF-8 forced", "<a>\xC3\xA9</a>", 1, {"1||a", "3|a|\\u00E9", "2|a|a"}, nullptr},
        {"UTF-8 four bytes give a pair", "<a>\xF0\x9F\x98\x80</a>", 1, {"1||a", "3|a|\\uD83D\\uDE00", "2|a|a"}, nullptr},
        {"UTF-8 pair in an attribute", "\xEF\xBB\xBF<a k=\"\xF0\x90\x80\x80\"/>", -1, {"1||a k=\\uD800\\uDC00", "2|a|a"},
         nullptr},
        {"UTF-8 first U+FEFF dropped anywhere", "<a>\xEF\xBB\xBFx</a>", 1, {"1||a", "3|a|x", "2|a|a"}, nullptr},
        {"UTF-8 second U+FEFF kept", "\xEF\xBB\xBF<a>\xEF\xBB\xBFx</a>", -1, {"1||a", "3|a|\\uFEFFx", "2|a|a"}, nullptr},
        {"UTF-8 overlong two bytes", "<a>\xC0\x80</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 overlong three bytes", "<a>\xE0\x80\xAF</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 U+FFFE", "<a>\xEF\xBF\xBE</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 lone continuation", "<a>\x80</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 six-byte lead", "<a>\xFC\x80\x80\x80\x80\x80</a>", 1, {"1||a"}, "Illegal Character"},
        {"UTF-8 cut at the end", "<a>\xC3", 1, {"1||a"}, "Illegal Character"},
        {"UTF-16LE mark", Utf16(u"<a k=\"v\">x</a>", false, true), -1, {"1||a k=v", "3|a|x", "2|a|a"}, nullptr},
        {"UTF-16BE mark", Utf16(u"<a>x</a>", true, true), -1, {"1||a", "3|a|x", "2|a|a"}, nullptr},
        {"UTF-16 surrogate pair", Utf16(u"<a>\U0001F600</a>", false, true), -1, {"1||a", "3|a|\\uD83D\\uDE00", "2|a|a"},
         nullptr},
        {"UTF-16 broken pair ends the input", Utf16(u"<a>", false, true) + "\x3D\xD8x\x00"s, -1, {"1||a"}, nullptr},
        {"UTF-16 forced without mark", Utf16(u"<a>x</a>", false, false), 2, {"1||a", "3|a|x", "2|a|a"}, nullptr},
        {"UTF-16LE forced keeps the mark", Utf16(u"<a/>", false, true), 3, {"3||\\uFEFF", "1||a", "2|a|a"}, nullptr},
        {"UTF-16BE forced", Utf16(u"<a/>", true, false), 4, {"1||a", "2|a|a"}, nullptr},
    };
    return cases;
}

} // namespace

// All rows run in one test, and SCOPED_TRACE tags a failure with the row's name. A row without an
// error must end with HasFailed false and empty error text.
TEST(XMLParser, TokenSequences)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        Parsed p = ParseBytes(c.input, c.encoding);
        EXPECT_EQ(p.tokens, c.tokens);
        EXPECT_EQ(p.failed, c.error != nullptr);
        EXPECT_EQ(p.error, c.error ? c.error : "");
    }
}

// Open fails with the path, as given, in the message; the line count stays 0 and NextToken then
// returns false without reading.
TEST(XMLParser, OpenFailureReportsThePath)
{
    XMLParser parser;
    EXPECT_FALSE(parser.Open("no/such/file.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetLineNumber(), 0);
    EXPECT_EQ(parser.GetErrorText(), L"Unable to open file no/such/file.xml");
    XMLToken token;
    EXPECT_FALSE(parser.NextToken(&token));
}

TEST(XMLParser, CountsLinesAndKeepsTheFileName)
{
    JorlTest::TempFolder dir;
    const std::string path = dir / "lines.xml";
    JorlTest::WriteFile(path, "<a>\n<b/>\n</a>\n");
    XMLParser parser;
    ASSERT_TRUE(parser.Open(path));
    EXPECT_EQ(parser.GetLineNumber(), 1);
    EXPECT_EQ(parser.GetFileName(), path);
    XMLToken token;
    while (parser.NextToken(&token)) {
    }
    EXPECT_FALSE(parser.HasFailed());
    // Counting starts at 1 after Open and rises with each of the three line feeds, giving 4.
    EXPECT_EQ(parser.GetLineNumber(), 4);
}

// A failed token is left as far as it was filled: a tag that fails part
// way holds the attributes it wrote, and none of the tag before it.
TEST(XMLParser, ErrorLeavesTheTokenAsFilled)
{
    // before counts the tokens that succeed first: in the second row, l, the first p and its end.
    // The failing token in that row holds only b=3. The first p's a and b are gone, and c, still
    // without a value when '<' came, is absent. In the first row the text under Root/T keeps its
    // doubled spaces, and the entity is still undecoded when the file ends.
    const struct {
        const char* input;
        int before; // tokens read before the failure
        const wchar_t* error;
        const char* token;
    } cases[] = {
        // Root/T keeps its spaces.
        {"<Root><T key=\"k\">a &amp; b", 2, L"Unexpected End of File", "3|Root/T|a  &amp;  b"},
        {"<l><p a=\"1\" b=\"2\"/><p b=\"3\" c<", 3, L"Unexpected '<'", "1|l|p b=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        JorlTest::TempFolder dir;
        JorlTest::WriteFile(dir / "cut.xml", c.input);
        XMLParser parser;
        ASSERT_TRUE(parser.Open(dir / "cut.xml"));
        XMLToken token;
        for (int i = 0; i < c.before; ++i)
            ASSERT_TRUE(parser.NextToken(&token));
        // The failing call returns false and leaves the token as far as it got, which Render
        // checks below.
        EXPECT_FALSE(parser.NextToken(&token));
        EXPECT_TRUE(parser.HasFailed());
        EXPECT_EQ(parser.GetErrorText(), c.error);
        EXPECT_EQ(Render(token), c.token);
    }
}

TEST(XMLParser, NothingIsReadAfterAnError)
{
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "bad.xml", "<a>x > y</a><b/>");
    XMLParser parser;
    ASSERT_TRUE(parser.Open(dir / "bad.xml"));
    XMLToken token;
    ASSERT_TRUE(parser.NextToken(&token));
    EXPECT_FALSE(parser.NextToken(&token));
    EXPECT_EQ(parser.GetErrorText(), L"Unexpected '>'");
    EXPECT_FALSE(parser.NextToken(&token));
    EXPECT_FALSE(parser.NextToken(&token));
    // The token still holds the text read before the '>'. The <b/> after it is never reached,
    // since both extra calls return false.
    EXPECT_EQ(token.mValue, L"x");
}

TEST(XMLParser, HasAttribute)
{
    XMLToken token;
    token.mAttributes[L"k"] = L"";
    // Names match case-sensitively, an empty value still counts as present, and a null token gives
    // false.
    EXPECT_TRUE(Jorl::HasAttribute(&token, L"k"));
    EXPECT_FALSE(Jorl::HasAttribute(&token, L"K"));
    EXPECT_FALSE(Jorl::HasAttribute(nullptr, L"k"));
}

// Names written in the code and names held in strings find the same
// attributes, before, between and after the others and as a prefix of one.
TEST(XMLParser, AttributesByALiteralOrAStringAgree)
{
    XMLToken token;
    token.mAttributes = {{L"amount", L"12"}, {L"name", L"coin & key"}, {L"named", L"x"}, {L"time", L"-7"}};
    // Covers exact names, prefixes of stored names (nam, a), a name past the last (zz), the empty
    // name and a case variant. Both overloads must agree on misses as well as hits.
    for (const wchar_t* name : {L"amount", L"name", L"named", L"time", L"nam", L"a", L"zz", L"", L"Name"}) {
        const std::wstring held = name;
        SCOPED_TRACE(std::string(held.begin(), held.end()));
        EXPECT_EQ(Jorl::HasAttribute(&token, name), Jorl::HasAttribute(&token, held));
        EXPECT_EQ(Jorl::AttributeText(token, name, L"none"), Jorl::AttributeText(token, held, L"none"));
        EXPECT_EQ(Jorl::AttributeInt(token, name, 99), Jorl::AttributeInt(token, held, 99));
    }
    EXPECT_EQ(Jorl::AttributeText(token, L"name"), L"coin & key");
    EXPECT_EQ(Jorl::AttributeInt(token, L"time"), -7);
    EXPECT_EQ(Jorl::AttributeInt(token, L"missing", 5), 5);
    EXPECT_FALSE(Jorl::HasAttribute(nullptr, L"name"));
}

// Large enough to cross the read buffer many times, with multi-byte
// characters and tokens straddling every boundary.
TEST(XMLParser, LongFileFromDiskAndArchiveGivesTheSameTokens)
{
    // The UTF-8 mark makes the sniffed decoder read é (C3 A9) as one character, and every object
    // line ends in CR LF.
    std::string xml = "\xEF\xBB\xBF<scene>\n";
    const int kCount = 6000;
    for (int i = 0; i < kCount; ++i)
        xml += "  <object name=\"obj" + std::to_string(i) + "\" text=\"\xC3\xA9t\xC3\xA9\">caf\xC3\xA9 " +
               std::to_string(i) + "</object>\r\n";
    xml += "</scene>\n";
    ASSERT_GT(xml.size(), 300000u);

    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "big.xml", xml);
    Parsed disk = ParseFile(dir / "big.xml");
    EXPECT_FALSE(disk.failed) << disk.error;
    // The scene start and end, plus a start, text and end for each object: 2 + 3 × 6000 = 18002.
    ASSERT_EQ(disk.tokens.size(), size_t(2 + 3 * kCount));
    EXPECT_EQ(disk.tokens[1], "1|scene|object name=obj0 text=\\u00E9t\\u00E9");
    // Object i has its start at 1 + 3i and its text at 2 + 3i, so the text of object 5999 sits at
    // 17999, which is 3 × kCount − 1.
    EXPECT_EQ(disk.tokens[3 * kCount - 1], "3|scene/object|caf\\u00E9 5999");
    // 1 at the start, plus the line feed after <scene>, the 6000 CR LF endings and the final line
    // feed: 6003.
    EXPECT_EQ(disk.line, 6003);

    std::string archive, error;
    ASSERT_TRUE(Jorl::BuildPak({{"xmltest\\big.xml", xml, 0}}, &archive, &error)) << error;
    JorlTest::WriteFile(dir / "big.pak", archive);
    ASSERT_TRUE(gPakInterface->AddPakFile(dir / "big.pak"));
    // The entry was stored as xmltest\big.xml; looking it up as XMLTEST/BIG.XML expects the
    // archive to match names regardless of case and slash direction.
    Parsed pak = ParseFile("XMLTEST/BIG.XML");
    EXPECT_EQ(pak.tokens, disk.tokens);
    EXPECT_EQ(pak.line, disk.line);
}

// Text read from disk drops the carriage return of a line break; the same
// bytes inside an archive keep it, and directly under Root/T it shows.
TEST(XMLParser, CarriageReturnsDifferBetweenDiskAndArchive)
{
    const std::string xml = "<Root><T>a\r\nb</T></Root>";
    JorlTest::TempFolder dir;
    JorlTest::WriteFile(dir / "crlf.xml", xml);
    Parsed disk = ParseFile(dir / "crlf.xml");
    ASSERT_EQ(disk.tokens.size(), 5u);
    EXPECT_EQ(disk.tokens[2], "3|Root/T|a \\nb");

    std::string archive, error;
    ASSERT_TRUE(Jorl::BuildPak({{"xmltest\\crlf.xml", xml, 0}}, &archive, &error)) << error;
    JorlTest::WriteFile(dir / "crlf.pak", archive);
    ASSERT_TRUE(gPakInterface->AddPakFile(dir / "crlf.pak"));
    Parsed pak = ParseFile("xmltest\\crlf.xml");
    ASSERT_EQ(pak.tokens.size(), 5u);
    // Under Root/T each white-space character gains a space before it. So from disk a CR LF b
    // gives "a \nb", and from the archive, with the CR kept, it gives "a \r \nb".
    EXPECT_EQ(pak.tokens[2], "3|Root/T|a \\r \\nb");
}

// Inputs the fuzzer once failed on, in its form: the first byte picks the
// decoder (0 to 4 forced, else sniffed), the rest is the file.
TEST(XMLParser, FuzzRegressions)
{
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(JORL_TEST_SOURCE_DIR "/regressions")) {
        SCOPED_TRACE(entry.path().string());
        std::string bytes = JorlTest::ReadFile(entry.path().string());
        // The first byte selects the decoder, so an empty file could not be a regression input.
        ASSERT_FALSE(bytes.empty());
        JorlTest::TempFolder dir;
        JorlTest::WriteFile(dir / "in.xml", bytes.substr(1));
        XMLParser parser;
        if (uint8_t(bytes[0]) < 5)
            parser.SetEncoding(uint8_t(bytes[0]));
        ASSERT_TRUE(parser.Open(dir / "in.xml"));
        XMLToken token;
        int count = 0;
        // The cap fails a parse that keeps producing tokens instead of letting it run forever;
        // after the loop, one more call must still return false.
        while (parser.NextToken(&token))
            ASSERT_LT(++count, 100000);
        EXPECT_FALSE(parser.NextToken(&token));
    }
}

// Words, quoted runs, comments and instructions are scanned several
// characters at a time: runs of every length up to past two vectors, each
// ended by each kind of character that stops a run or only by one past
// ASCII, give the same tokens at every offset from the start of a block of
// decoded characters.
TEST(XMLParser, RunsEndAlikeAtEveryLengthAndOffset)
{
    // Indexed by n % 6, so each gap kind follows words of several lengths. The expected words are
    // joined by one space whatever the gap, so no-break space and em space count as white space.
    const char* kGaps[] = {" ", "\t", "\r\n", "  ", "\xC2\xA0", "\xE2\x80\x83"}; // the last two past ASCII
    std::string text, words;
    std::string tag = "<element_named_at_length_nineteen";
    std::vector<std::pair<std::string, std::string>> attributes;
    for (int n = 1; n <= 19; ++n) {
        // n copies of one letter, from 'b' at n = 1 to 't' at n = 19.
        const std::string word(size_t(n), char('a' + n));
        // U+0085 and U+00E9 do not end a word; '&' decoded inside one.
        const std::string inner = n % 3 == 0 ? "\xC2\x85" : n % 3 == 1 ? "\xC3\xA9" : "&amp;";
        const std::string innerDecoded = n % 3 == 0 ? "\\u0085" : n % 3 == 1 ? "\\u00E9" : "&";
        text += word + inner + word + kGaps[n % 6];
        words += (n > 1 ? " " : "") + word + innerDecoded + word;
        // '=' inside quotes is dropped from a value; "&quot;" decoded.
        const std::string value = word.substr(0, size_t(n / 2)) + "=" + word.substr(size_t(n / 2));
        // The names k101 to k119 all have the same length, so name order matches n order and the
        // expected start tag can list them as pushed.
        tag += " k" + std::to_string(100 + n) + "=\"" + value + (n % 4 == 0 ? "&quot;" : "") + "\"";
        attributes.push_back({"k" + std::to_string(100 + n), word + (n % 4 == 0 ? "\"" : "")});
    }
    const std::string doc = "<Root>" + tag + ">" + text + "<!-- a > b -- c -->" +
                            "</element_named_at_length_nineteen><?pi_target a > b \xC3\xA9?></Root>";
    std::string start = "1|Root|element_named_at_length_nineteen";
    for (const auto& [name, value] : attributes)
        start += " " + name + "=" + value;
    const std::vector<std::string> expected = {
        "1||Root", start, "3|Root/element_named_at_length_nineteen|" + words,
        "2|Root/element_named_at_length_nineteen|element_named_at_length_nineteen",
        "4|Root|pi_target| a > b \\u00E9", "2|Root|Root"};

    for (size_t block : {size_t(0), size_t(4096)}) {
        for (size_t offset = 0; offset <= 9; ++offset) {
            SCOPED_TRACE("offset " + std::to_string(offset) + " before block " + std::to_string(block));
            // With block 0 the document starts after 0 to 9 spaces; with 4096 it starts 0 to 9
            // characters before position 4096. Leading spaces are white space outside any element,
            // so the tokens stay the same.
            const std::string lead(block > offset ? block - offset : offset, ' ');
            Parsed p = ParseBytes(lead + doc, Jorl::XMLParser::ENCODING_UTF8);
            EXPECT_FALSE(p.failed) << p.error;
            EXPECT_EQ(p.tokens, expected);
            // The CR LF gaps fall at n = 2, 8 and 14, where n % 6 is 2.
            EXPECT_EQ(p.line, 4); // three CR LF gaps
        }
    }
}

// Start tags in the plain form the game writes are read whole at once, and
// a tag's attributes take over the nodes of the tag before: every form near
// that one, read with the boundary between two blocks of decoded characters
// falling on each of its characters (where the tag is read character by
// character), gives the tokens and the line count it gives whole.
TEST(XMLParser, PlainTagsReadAsTheRulesReadThem)
{
    const std::string doc =
        "<r><p a=\"1\" b=\"2\"/><p a=\"3\" b=\"4\"/><p b=\"5\" a=\"6\"/><p a=\"7\"/><p a=\"8\" c=\"9\" b=\"0\"/>"
        "<p/><p /><p b=\"3\" b=\"4\" a=\"5\"/><p\ta=\"1\"\r\n  b=\"x\ny\"></p><p a=\"x\"q=\"y\"></p>"
        "<p a=\"x\" / ><p a=\"dir/\"><p a=\"dir/\" /><p a=\"p=q\" b=\"&amp;\"/><p a = \"1\" b />"
        "<\xE9 k=\"v\"/><p\xA0" "a=\"1\"/><p a=\"1\">t</p><!-- c --><p a='s'/><p a=\"<>\"/><p a=\"\"/>"
        "<q a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\" j=\"10\" k=\"11\" l=\"12\" "
        "m=\"13\" n=\"14\" o=\"15\" p=\"16\" q=\"17\"/></r>";
    // The unsplit parse is the reference each shifted parse below must match.
    const Parsed whole = ParseBytes(doc);
    ASSERT_FALSE(whole.failed) << whole.error;
    // A few of them as the rules read them.
    const std::vector<std::string> some = {"1|r|p a=1 b=2", "1|r|p a=6 b=5", "1|r|p a=8 b=0 c=9", "1|r|p",
                                           "1|r|p a=5 b=4", "1|r|p a=xqy", "1|r|p a=dir", "1|r|p a=dir/",
                                           "1|r|p a=pq b=&", "1|r|p a=1 b=", "1|r|\\u00E9 k=v"};
    for (const std::string& token : some)
        EXPECT_NE(std::find(whole.tokens.begin(), whole.tokens.end(), token), whole.tokens.end()) << token;
    constexpr size_t kBlock = 4096;
    for (size_t at = 1; at < doc.size(); ++at) {
        SCOPED_TRACE("block boundary before character " + std::to_string(at));
        // 4096 − at spaces put document character at at position 4096, the start of the second
        // block, so doc must stay shorter than kBlock for the count to be positive. Without a mark
        // each byte is one character, so the single bytes E9 and A0 shift nothing.
        const Parsed split = ParseBytes(std::string(kBlock - at, ' ') + doc);
        EXPECT_EQ(split.tokens, whole.tokens);
        EXPECT_EQ(split.line, whole.line);
        EXPECT_FALSE(split.failed) << split.error;
    }
}

// The caller may change a token's attributes between the calls, or hand in
// another token each time: the next tag still gets exactly its own.
TEST(XMLParser, EachTagGetsItsOwnAttributesWhateverTheCallerDid)
{
    JorlTest::TempFolder dir;
    std::string doc = "<l>";
    for (int i = 0; i < 12; ++i)
        doc += "<p a=\"" + std::to_string(i) + "\" b=\"x" + std::to_string(i) + "\"/>";
    JorlTest::WriteFile(dir / "l.xml", doc + "</l>");
    XMLParser parser;
    ASSERT_TRUE(parser.Open(dir / "l.xml"));
    // Two tokens, so case 3 of the switch can hand in the other one; the first call reads <l>.
    XMLToken tokens[2];
    XMLToken* token = &tokens[0];
    ASSERT_TRUE(parser.NextToken(token));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(parser.NextToken(token));
        EXPECT_EQ(Render(*token), "1|l|p a=" + std::to_string(i) + " b=x" + std::to_string(i));
        // Disturbs the token between the start tag and its end: remove a, add zz, clear
        // everything, swap tokens, or do nothing. The next p start must still render exactly its
        // own a and b.
        switch (i % 5) {
        case 0: token->mAttributes.erase(L"a"); break;
        case 1: token->mAttributes[L"zz"] = L"junk"; break;
        case 2: token->mAttributes.clear(); break;
        case 3: token = &tokens[token == &tokens[0] ? 1 : 0]; break;
        default: break;
        }
        ASSERT_TRUE(parser.NextToken(token));
        EXPECT_EQ(Render(*token), "2|l/p|p");
    }
}
