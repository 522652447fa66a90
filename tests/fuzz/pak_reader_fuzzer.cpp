// The pak reader over arbitrary archive bytes: mount, then open and read
// every entry with each of the calls, seeking to positions taken from the
// input.
#include "engine/pak/PakInterface.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void RemoveInput();

const std::string& InputPath()
{
    // Never destroyed: the exit handler still needs it.
    static const std::string& path = *new std::string([] {
        const char* base = std::getenv("TMPDIR");
        std::string dir = std::string(base && *base ? base : "/tmp") + "/jorl-pak-fuzz-XXXXXX";
        if (!mkdtemp(dir.data()))
            std::abort();
        std::atexit(RemoveInput);
        return dir + "/input.pak";
    }());
    return path;
}

void RemoveInput()
{
    unlink(InputPath().c_str());
    rmdir(InputPath().substr(0, InputPath().rfind('/')).c_str());
}

void Exercise(PakInterface& pak, PakFile* f, const uint8_t* data, size_t size)
{
    char buf[97];
    size_t total = 0;
    while (size_t n = pak.FRead(buf, 1, sizeof buf, f))
        total += n;
    if (!pak.FEof(f) || long(total) != pak.FTell(f))
        std::abort();
    for (size_t i = 0; i + 2 < size && i < 48; i += 3) {
        long offset = long(int8_t(data[i])) * 37;
        pak.FSeek(f, offset, data[i + 1] % 4);
        long pos = pak.FTell(f);
        if (pos < 0 || pos > long(total))
            std::abort();
        switch (data[i + 2] % 5) {
        case 0: pak.FGetC(f); break;
        case 1: pak.FGetWC(f); break;
        case 2: pak.UnGetC('x', f); break;
        case 3: pak.FGetS(buf, int(data[i] % sizeof buf), f); break;
        default: pak.FRead(buf, 1 + data[i] % 7, 3, f); break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    PakInterface pak;
    if (!pak.AddPakFile(InputPath()))
        return 0;
    std::vector<std::string> names;
    for (const auto& [key, record] : pak.GetDirectory())
        names.push_back(record.mStoredName);
    for (const std::string& name : names) {
        PakFile* f = pak.FOpen(name, "rb");
        if (!f)
            continue;
        if (f->IsEntry())
            Exercise(pak, f, data, size);
        pak.FClose(f);
    }
    return 0;
}
