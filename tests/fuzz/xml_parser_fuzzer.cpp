// The XML reader over arbitrary bytes. The first byte picks the decoder
// (0 to 4 forced, anything else sniffed from the file); the rest is the file.
#include "FuzzInputFile.h"

#include "engine/xml/XMLParser.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string path = FuzzInput::Write("input.xml", data + 1, size - 1);
    Jorl::XMLParser parser;
    if (data[0] < 5)
        parser.SetEncoding(data[0]);
    if (!parser.Open(path))
        std::abort();
    Jorl::XMLToken token;
    while (parser.NextToken(&token)) {
        // Every start token's attributes are whole strings; touch them.
        for (const auto& [name, value] : token.mAttributes)
            if (name.size() + value.size() == size_t(-1))
                std::abort();
    }
    // Once it has stopped it stays stopped.
    if (parser.NextToken(&token))
        std::abort();
    return 0;
}
