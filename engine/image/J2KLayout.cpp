#include "engine/image/J2KLayout.h"

#include "engine/image/InputFile.h"

#include <algorithm>
#include <cstdint>

namespace ImageLib {

namespace {

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

constexpr uint32_t kCodestreamBox = 0x6A703263; // "jp2c"

// Moves the file to the contents of the file's codestream box, walking the
// boxes at the top level.
bool FindCodestreamBox(InputFile& file)
{
    const int64_t length = file.Length();
    int64_t at = 0;
    while (at < length) {
        uint8_t header[16];
        if (!file.Seek(at, 0) || !file.ReadFully(header, 8))
            return false;
        const uint32_t type = Big32(header + 4);
        int64_t size = Big32(header);
        int64_t headerSize = 8;
        if (size == 1) {
            // The size follows in 64 bits.
            if (!file.ReadFully(header + 8, 8))
                return false;
            const uint64_t wide = uint64_t(Big32(header + 8)) << 32 | Big32(header + 12);
            if (wide > uint64_t(length))
                return false;
            size = int64_t(wide);
            headerSize = 16;
        } else if (size == 0) {
            size = length - at; // the last box, to the end of the file
        }
        if (size < headerSize || size > length - at)
            return false;
        if (type == kCodestreamBox)
            return file.Seek(at + headerSize, 0);
        at += size;
    }
    return false;
}

// Tiles along one axis: from the tile grid's origin to the picture's end.
int64_t TilesAlong(uint32_t end, uint32_t tileOrigin, uint32_t tileSize)
{
    return (int64_t(end) - tileOrigin + tileSize - 1) / tileSize;
}

} // namespace

bool ReadJ2KLayout(InputFile& file, bool jp2File, J2KLayout& layout)
{
    if (jp2File ? !FindCodestreamBox(file) : !file.Seek(0, 0))
        return false;
    // The start of the codestream, the segment's marker and length, and its
    // fixed part: capabilities, picture and tile grid, component count.
    uint8_t s[4 + 2 + 38];
    if (!file.ReadFully(s, sizeof s) || Big16(s) != 0xFF4F || Big16(s + 2) != 0xFF51)
        return false;
    const uint32_t width = Big32(s + 8), height = Big32(s + 12);
    const uint32_t x0 = Big32(s + 16), y0 = Big32(s + 20);
    const uint32_t tileWidth = Big32(s + 24), tileHeight = Big32(s + 28);
    const uint32_t tileX0 = Big32(s + 32), tileY0 = Big32(s + 36);
    const uint16_t components = Big16(s + 40);
    // The tile grid starts at or before the picture and its first tile
    // reaches into it.
    if (width <= x0 || height <= y0 || tileWidth == 0 || tileHeight == 0 || components == 0 || tileX0 > x0 ||
        tileY0 > y0 || uint64_t(tileX0) + tileWidth <= x0 || uint64_t(tileY0) + tileHeight <= y0)
        return false;
    layout.width = int64_t(width) - x0;
    layout.height = int64_t(height) - y0;
    // Below 2^64 as each factor is below 2^32.
    const uint64_t tiles = uint64_t(TilesAlong(width, tileX0, tileWidth)) * uint64_t(TilesAlong(height, tileY0, tileHeight));
    layout.tiles = tiles > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(tiles);
    layout.components = components;
    // Below 2^64 as each factor is below 2^32.
    const uint64_t maxTiles =
        uint64_t(TilesAlong(width, tileX0, uint32_t(std::min<int64_t>(kMinJ2KTileSide, layout.width)))) *
        uint64_t(TilesAlong(height, tileY0, uint32_t(std::min<int64_t>(kMinJ2KTileSide, layout.height))));
    layout.maxTiles = maxTiles > uint64_t(INT64_MAX) ? INT64_MAX : int64_t(maxTiles);
    return true;
}

} // namespace ImageLib
