// A map file, and after a zero byte a report to name with it.
#include "engine/crash/MapFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string map = input.substr(0, split);
    std::string report = split == std::string::npos ? "0001:00000410\r\n0002:00000020 x" : input.substr(split + 1, 4096);
    Jorl::MapFileTables tables;
    Jorl::ParseMapFile(map, tables);
    Jorl::ApplyMapFile(report, tables);
    return 0;
}
