#pragma once
// A file fed to an expat parser from disk in 64 KB blocks, as the XML
// benchmarks' anchor reads it; a file that cannot be read or parsed ends
// the program.
#include <expat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace Bench {

inline void ParseFileWithExpat(XML_Parser parser, const std::string& path)
{
    std::vector<char> block(64 * 1024);
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        std::abort();
    for (;;) {
        const size_t got = std::fread(block.data(), 1, block.size(), file);
        if (XML_Parse(parser, block.data(), int(got), got == 0) == XML_STATUS_ERROR)
            std::abort();
        if (got == 0)
            break;
    }
    std::fclose(file);
}

} // namespace Bench
