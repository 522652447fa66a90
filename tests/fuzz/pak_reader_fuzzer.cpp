// The pak reader over arbitrary archive bytes: mount, then open and read
// every entry with each of the calls, seeking to positions taken from the
// input.
#include "FuzzInputFile.h"

#include "engine/pak/PakInterface.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Exercise(PakInterface& pak, PakFile* f, const uint8_t* data, size_t size)
{
    // An odd buffer size, 97, makes reads end at varied places inside an entry.
    char buf[97];
    size_t total = 0;
    while (size_t n = pak.FRead(buf, 1, sizeof buf, f))
        total += n;
    // After reading to the end, the end flag must be set and the position must equal the bytes
    // read.
    if (!pak.FEof(f) || long(total) != pak.FTell(f))
        std::abort();
    // Up to 16 steps, each taking three bytes of the archive itself: offset, origin and operation.
    for (size_t i = 0; i + 2 < size && i < 48; i += 3) {
        // Offsets run from -4736 to 4699; the origin runs from 0 to 3, so one value beyond the
        // three standard seek origins is tried.
        long offset = long(int8_t(data[i])) * 37;
        pak.FSeek(f, offset, data[i + 1] % 4);
        long pos = pak.FTell(f);
        // Whatever the seek asked, the position must stay within the entry's length as read.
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
    PakInterface pak;
    // An archive that will not mount ends the run.
    if (!pak.AddPakFile(FuzzInput::Write("input.pak", data, size)))
        return 0;
    std::vector<std::string> names;
    for (const auto& [key, record] : pak.GetDirectory())
        names.push_back(record.mStoredName);
    for (const std::string& name : names) {
        PakFile* f = pak.FOpen(name, "rb");
        if (!f)
            continue;
        // Only entries are read through; any other open file is still closed.
        if (f->IsEntry())
            Exercise(pak, f, data, size);
        pak.FClose(f);
    }
    return 0;
}
