// Any bytes as a video-card list: read line by line and matched against a
// description, never a crash.
#include "FuzzInputFile.h"

#include "engine/display/D3DTester.h"
#include "engine/platform/files/DiskFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.dat", data, size);
    for (const char* description : {"sdl opengl", ""}) {
        Jorl::Platform::DiskFile file;
        if (!file.Open(path, "rt"))
            std::abort();
        Jorl::D3DTester::FindCardInList(file, description);
    }
    return 0;
}
