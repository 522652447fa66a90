// The XML reader over arbitrary bytes. The first byte picks the decoder
// (0 to 4 forced, anything else sniffed from the file); the rest is the file.
//
// Read one byte per character or as UTF-8, the file is read again behind
// leading spaces that put the boundary between two blocks of decoded
// characters inside a tag: a tag read whole at once must give what the
// rules give reading it character by character.
#include "FuzzInputFile.h"

#include "engine/xml/XMLParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Reading {
    std::vector<Jorl::XMLToken> tokens;
    Jorl::XMLToken last; // as the failing call left it
    bool failed = false;
    int line = 0;
};

Reading Read(const std::string& path, int encoding)
{
    Reading reading;
    Jorl::XMLParser parser;
    if (encoding < 5)
        parser.SetEncoding(encoding);
    if (!parser.Open(path))
        std::abort();
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        // Every start token's attributes are whole strings; touch them.
        for (const auto& [name, value] : token.mAttributes)
            if (name.size() + value.size() == size_t(-1))
                std::abort();
        reading.tokens.push_back(token);
    }
    // Once it has stopped it stays stopped.
    if (parser.NextToken(&token))
        std::abort();
    reading.last = token;
    reading.failed = parser.HasFailed();
    reading.line = parser.GetLineNumber();
    return reading;
}

bool Same(const Jorl::XMLToken& a, const Jorl::XMLToken& b)
{
    return a.mType == b.mType && a.mSection == b.mSection && a.mValue == b.mValue &&
           a.mInstruction == b.mInstruction && a.mAttributes == b.mAttributes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const Reading whole = Read(FuzzInput::Write("input.xml", data + 1, size - 1), data[0]);
    if (data[0] != Jorl::XMLParser::ENCODING_BYTE && data[0] != Jorl::XMLParser::ENCODING_UTF8)
        return 0;
    // A few tags, chosen by the input, each read after a block boundary
    // right behind its '<' (by the rules), behind spaces at the start,
    // which change nothing that is read.
    std::vector<size_t> opens;
    for (size_t i = 1; i < size; ++i)
        if (data[i] == '<')
            opens.push_back(i - 1);
    constexpr size_t kBlock = 4096;
    for (size_t k = 0; k < opens.size() && k < 3; ++k) {
        const size_t open = opens[(size * 31 + k * 17) % opens.size()];
        if (open >= kBlock - 1)
            continue;
        std::string shifted(kBlock - 1 - open, ' ');
        shifted.append(reinterpret_cast<const char*>(data + 1), size - 1);
        const Reading split =
            Read(FuzzInput::Write("shifted.xml", reinterpret_cast<const uint8_t*>(shifted.data()), shifted.size()),
                 data[0]);
        if (whole.tokens.size() != split.tokens.size() || whole.failed != split.failed ||
            whole.line != split.line || !Same(whole.last, split.last))
            std::abort();
        for (size_t i = 0; i < whole.tokens.size(); ++i)
            if (!Same(whole.tokens[i], split.tokens[i]))
                std::abort();
    }
    return 0;
}
