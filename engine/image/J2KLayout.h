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
    // The tiles the same grid would give in tiles of kMinJ2KTileSide, or of
    // the picture's own size along a side shorter than that. Tiles far
    // smaller than the picture cost the codec as much as big ones, so more
    // than this is refused whatever the cap.
    int64_t maxTiles = 0;
};

constexpr int64_t kMinJ2KTileSide = 64;

// Tiles times components beyond which a picture is refused: the codec's
// header then costs some 4 KB each (64 MB here, a few hundredths of a
// second; seconds and hundreds of megabytes under the sanitizers), and a
// picture needs far fewer.
constexpr int64_t kMaxJ2KTileComponents = 16384;

// Reads the layout from the file's start: a bare codestream, or with
// `jp2File` a JPEG 2000 file, whose codestream lies in its codestream box.
// False when the segment is not where the format puts it (right after the
// codestream's start), is cut short, or declares an empty picture or
// impossible tiles. The file's position is left anywhere.
bool ReadJ2KLayout(InputFile& file, bool jp2File, J2KLayout& layout);

} // namespace ImageLib
