#pragma once
// What a JPEG 2000 picture declares of itself in its codestream's image and
// tile size segment, read before the codec sees the file: the codec sets up
// every tile of every component as it reads the header, so a file of a few
// hundred bytes that declares tens of thousands of tiny tiles costs it
// seconds and hundreds of megabytes before it answers.
#include <cstdint>

namespace ImageLib {

class InputFile;

struct J2KLayout {
    int64_t width = 0;
    int64_t height = 0;
    int64_t tiles = 0;
    int components = 0;
};

// Tiles times components beyond which a picture is refused: the codec's
// header then costs some 4 KB each (64 MB here, a few hundredths of a
// second), and a picture needs far fewer.
constexpr int64_t kMaxJ2KTileComponents = 16384;

// Reads the layout from the file's start: a bare codestream, or with
// `jp2File` a JPEG 2000 file, whose codestream lies in its codestream box.
// False when the segment is not where the format puts it (right after the
// codestream's start), is cut short, or declares an empty picture or
// impossible tiles. The file's position is left anywhere.
bool ReadJ2KLayout(InputFile& file, bool jp2File, J2KLayout& layout);

} // namespace ImageLib
