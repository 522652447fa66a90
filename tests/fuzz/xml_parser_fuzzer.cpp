// The XML reader over arbitrary bytes. The first byte picks the decoder
// (0 to 4 forced, anything else sniffed from the file); the rest is the file.
#include "engine/xml/XMLParser.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

void RemoveInput();

const std::string& InputPath()
{
    // Never destroyed: the exit handler still needs it.
    static const std::string& path = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/jorl-xml-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        std::atexit(RemoveInput);
        return dir + "/input.xml";
    }());
    return path;
}

void RemoveInput()
{
    unlink(InputPath().c_str());
    rmdir(InputPath().substr(0, InputPath().rfind('/')).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    Jorl::XMLParser parser;
    if (data[0] < 5)
        parser.SetEncoding(data[0]);
    if (!parser.Open(InputPath()))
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
