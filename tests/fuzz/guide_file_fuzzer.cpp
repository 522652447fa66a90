// Any bytes as the guide file: whatever pages are read must page, restore
// any saved page number and take clicks without a crash or a read past the
// pages. There is no application, so no picture loads, and nothing is
// drawn: without the game's fonts a page's text draws nothing of the file.
#include "FuzzInputFile.h"

#include "game/ui/Guide.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    Guide guide(path);
    if (guide.mPageCount != int(guide.mPages.size()))
        __builtin_trap();

    guide.mOpen = true;
    for (int step = 0; step < 3; ++step)
        guide.Update();
    for (int i = 0; i <= guide.mPageCount; ++i)
        guide.OnButton(Guide::BUTTON_NEXT);
    guide.MouseDown(570, 612);
    guide.MouseMove(600, 140);
    for (int page : {-1, 0, 1, guide.mPageCount - 1, guide.mPageCount, INT_MAX, INT_MIN}) {
        guide.RestorePage(page);
        if (guide.mPageCount > 0 && (guide.mPage < 0 || guide.mPage >= guide.mPageCount))
            __builtin_trap();
    }
    guide.OnButton(Guide::BUTTON_PREVIOUS);
    guide.Reset();
    guide.MouseDown(410, 612);
    guide.OnButton(Guide::BUTTON_CLOSE);
    guide.Update();
    return 0;
}
