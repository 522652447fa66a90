// Any bytes as triangles for the rasteriser: a destination of any of the
// four layouts and size, a clip rectangle inside it, a small texture, flags,
// a colour and a strip of vertices whose coordinates are raw floats (huge,
// infinite and not-a-number values included). Every call ends, and no byte
// outside the clip rectangle's pixels changes: the destination sits in a
// larger block whose rest is checked afterwards.
#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/SpanFillers.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint32_t Byte() { return mPos < mSize ? mData[mPos++] : 0; }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
    float Float()
    {
        // Mostly plain positions near the destination, sometimes raw bits.
        const uint32_t kind = Byte();
        if (kind < 200)
            return float(int(kind) - 40) + float(Byte()) / 256.0f;
        const uint32_t bits = Word();
        float value;
        std::memcpy(&value, &bits, 4);
        return value;
    }
    size_t Left() const { return mSize - mPos; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

constexpr uint8_t kGuard = 0x5A;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool filled = (Jorl::InitSpanFillers(), true);
    (void)filled;
    Reader in(data, size);
    const int32_t formats[] = {Jorl::kFormatArgb8888, Jorl::kFormatRgb888, Jorl::kFormatRgb565, Jorl::kFormatRgb555,
                               0x1234};
    const int32_t format = formats[in.Byte() % 5];
    const int bytesPerPixel = format == Jorl::kFormatRgb565 || format == Jorl::kFormatRgb555 ? 2 : 4;
    const int width = 1 + int(in.Byte() % 64), height = 1 + int(in.Byte() % 64);
    // Rows are whole pixels apart (an odd pitch is a unit test's matter).
    const int32_t pitch = (width + int(in.Byte() % 3)) * bytesPerPixel;
    const bool upwards = in.Byte() & 1;
    const int guardRows = 3;
    std::vector<uint8_t> block(size_t(pitch) * size_t(height + 2 * guardRows), kGuard);
    uint8_t* origin = block.data() + size_t(guardRows) * size_t(pitch);
    for (int y = 0; y < height; ++y)
        std::memset(origin + size_t(y) * size_t(pitch), int(in.Byte()), size_t(width * bytesPerPixel));

    Jorl::Rect clip;
    clip.mX = int(in.Byte() % uint32_t(width));
    clip.mY = int(in.Byte() % uint32_t(height));
    clip.mWidth = int(in.Byte() % uint32_t(width - clip.mX + 1));
    clip.mHeight = int(in.Byte() % uint32_t(height - clip.mY + 1));

    const int textureWidth = int(in.Byte() % 17), textureHeight = int(in.Byte() % 17);
    std::vector<uint32_t> texels(size_t(textureWidth) * size_t(textureHeight));
    for (uint32_t& t : texels)
        t = in.Word();
    const uint32_t flags = in.Byte();
    const Jorl::RasterTexture texture{texels.empty() ? nullptr : texels.data(), textureWidth, textureHeight,
                                      (flags & 8) != 0, (flags & 16) != 0};
    const uint32_t c = in.Word();
    const Jorl::Color colour(int((c >> 16) & 255), int((c >> 8) & 255), int(c & 255), int(c >> 24));

    std::vector<Jorl::TriVertex> vertices(in.Byte() % 13);
    for (Jorl::TriVertex& v : vertices) {
        v.x = in.Float();
        v.y = in.Float();
        v.u = in.Float() / 16.0f;
        v.v = in.Float() / 16.0f;
        v.color = in.Word();
    }

    // A bottom-up destination starts at its last row and steps back; rows
    // and the clip rectangle are counted as the walk sees them.
    uint8_t* start = upwards ? origin + size_t(height - 1) * size_t(pitch) : origin;
    const std::vector<uint8_t> before = block;
    Jorl::RasterizeTriangles(vertices.data(), int(vertices.size()), (flags & 1) ? &texture : nullptr, colour,
                             int(flags >> 5 & 1), clip, start, upwards ? -pitch : pitch, format, (flags & 2) != 0,
                             (flags & 4) != 0);

    // Outside the clip rectangle's pixels every byte is as it was: each
    // row's stretches beside the clip are compared whole.
    const auto same = [&](size_t from, size_t to) {
        return to <= from || std::memcmp(block.data() + from, before.data() + from, to - from) == 0;
    };
    for (int r = 0; r < height + 2 * guardRows; ++r) {
        const size_t rowStart = size_t(r) * size_t(pitch), rowEnd = rowStart + size_t(pitch);
        const int y = r - guardRows;
        const int row = upwards ? height - 1 - y : y;
        if (y < 0 || y >= height || row < clip.mY || row >= clip.mY + clip.mHeight) {
            if (!same(rowStart, rowEnd))
                std::abort(); // written outside the destination or its clip rectangle
            continue;
        }
        const size_t left = rowStart + size_t(clip.mX * bytesPerPixel);
        const size_t right = rowStart + size_t((clip.mX + clip.mWidth) * bytesPerPixel);
        if (!same(rowStart, left) || !same(right, rowEnd))
            std::abort(); // written beside the clip rectangle
    }
    return 0;
}
