// mkfont DEJAVU-FOLDER OUTPUT-FOLDER
// Builds the sample game's three image fonts (small, medium, diary) from
// the DejaVu faces in DEJAVU-FOLDER: a glyph picture and a font descriptor
// for each, written into OUTPUT-FOLDER.
#include <cstdio>

#include "tools/mkfont/FontBuilder.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkfont DEJAVU-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    for (const Jorl::ImageFontSpec& spec : Jorl::GameFontSpecs(argv[1])) {
        Jorl::BuiltImageFont font;
        std::string error;
        if (!Jorl::BuildImageFont(spec, &font, &error) || !Jorl::WriteImageFont(font, argv[2], spec.mName, &error)) {
            std::fprintf(stderr, "mkfont: %s\n", error.c_str());
            return 1;
        }
        std::printf("mkfont: %s: %d glyphs, %d kerning pairs, %d x %d picture\n", spec.mName.c_str(),
                    font.mGlyphCount, font.mKerningPairs, font.mWidth, font.mHeight);
    }
    return 0;
}
