// mkdata: draws the sample game's generated pictures into a folder.
//
//   mkdata <output folder>
//
// Writes the window icon (icon.png). Every run writes the same bytes.
#include "engine/image/ImageLib.h"
#include "tools/mkdata/Canvas.h"
#include "tools/mkdata/WindowIcon.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdata <output folder>\n");
        return 2;
    }
    std::string folder = argv[1];
    if (!folder.empty() && folder.back() != '/')
        folder += '/';

    MkData::Canvas icon(MkData::kWindowIconSize, MkData::kWindowIconSize);
    MkData::DrawWindowIcon(icon);
    const std::string path = folder + MkData::kWindowIconFile;
    auto image = icon.ToImage();
    if (!image || !ImageLib::WritePNG(path, *image)) {
        std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
