// Any bytes as the guide file: whatever pages are read must page, restore
// any saved page number, take clicks and draw without a crash or a read
// past the pages. There is no application, so no picture loads.
#include "FuzzInputFile.h"

#include "engine/image/Graphics.h"
#include "engine/image/MemoryImage.h"
#include "game/ui/Guide.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzInput::Write("input.xml", data, size);
    Guide guide(path);
    if (guide.mPageCount != int(guide.mPages.size()))
        __builtin_trap();

    static Jorl::MemoryImage* screen = [] {
        auto* image = new Jorl::MemoryImage();
        image->CreateEmpty(64, 48);
        return image;
    }();
    Jorl::Graphics g(screen);
    guide.mOpen = true;
    for (int step = 0; step < 3; ++step) {
        guide.Update();
        guide.Draw(&g);
    }
    for (int i = 0; i <= guide.mPageCount; ++i)
        guide.OnButton(Guide::BUTTON_NEXT);
    guide.MouseDown(570, 612);
    guide.MouseMove(600, 140);
    for (int page : {-1, 0, 1, guide.mPageCount - 1, guide.mPageCount, INT_MAX, INT_MIN}) {
        guide.RestorePage(page);
        if (guide.mPageCount > 0 && (guide.mPage < 0 || guide.mPage >= guide.mPageCount))
            __builtin_trap();
    }
    // Each page drawn renders its text once into a canvas-sized picture:
    // one more page is enough.
    guide.Draw(&g);
    guide.OnButton(Guide::BUTTON_PREVIOUS);
    guide.Reset();
    guide.MouseDown(410, 612);
    guide.OnButton(Guide::BUTTON_CLOSE);
    guide.Update();
    return 0;
}
