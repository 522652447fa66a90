// The rasteriser beside pixman on the same picture:
// - a textured sprite quad (two triangles, turned by 30 degrees, texels
//   with alpha) of 16, 64 and 512 pixels;
// - fill rate per filler class (vertex colours, textured, blended,
//   filtered) into each destination layout, a 512-pixel quad.
// pixman composites the quad's bounding box with the turned picture as its
// source, sampled where the rasteriser samples (nearest, or bilinear for
// the filtered class; OVER, the picture read opaque for the textured
// class), or, for the vertex colours (all white here), fills the two
// triangles through its own aliased rasteriser. Both count the same
// covered pixels.
#include <pixman.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/Harness.h"
#include "bench/PixmanForms.h"
#include "bench/PixmanPlacement.h"
#include "engine/raster/RasterizeTriangles.h"
#include "engine/raster/SpanFillers.h"
#include "engine/raster/SpanTypes.h"
#include "engine/util/Matrix3x3.h"

namespace {

using namespace Jorl;

constexpr double kAngle = 0.5235987755982988; // 30 degrees
constexpr int kTexture = 64;

const std::vector<uint32_t>& Texels()
{
    static const std::vector<uint32_t> texels = [] {
        std::vector<uint32_t> t(kTexture * kTexture);
        for (int y = 0; y < kTexture; ++y)
            for (int x = 0; x < kTexture; ++x) {
                // An opaque disc that fades out at its rim, transparent corners.
                const double r = std::hypot(x - 31.5, y - 31.5) / 32.0;
                const uint32_t a = r < 0.8 ? 255 : r < 1.0 ? uint32_t((1.0 - r) * 5 * 255) : 0;
                t[size_t(y * kTexture + x)] = a << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
            }
        return t;
    }();
    return texels;
}

enum class Kind { VertexColours, Textured, Blended, Filtered };

struct Format {
    int32_t code;
    const char* name;
    pixman_format_code_t pixman;
    int bytes;
    Bench::Layout layout;
};

const Format kFormats[] = {
    {kFormatArgb8888, "8888", PIXMAN_a8r8g8b8, 4, Bench::Layout::Argb},
    {kFormatRgb888, "888", PIXMAN_x8r8g8b8, 4, Bench::Layout::Xrgb},
    {kFormatRgb565, "565", PIXMAN_r5g6b5, 2, Bench::Layout::Rgb565},
    {kFormatRgb555, "555", PIXMAN_x1r5g5b5, 2, Bench::Layout::Rgb555},
};

struct Quad {
    const Format& format;
    Kind kind;
    int size, canvas;
    std::vector<TriVertex> corners;
    std::vector<uint32_t> ours, theirs, source;
    pixman_image_t* destination;
    pixman_image_t* picture = nullptr;
    pixman_image_t* white = nullptr;
    Bench::Placement at;
    std::vector<pixman_triangle_t> triangles;
    RasterTexture texture;

    Quad(const Format& f, Kind k, int edge) : format(f), kind(k), size(edge), canvas(int(std::ceil(edge * 1.5)) + 4)
    {
        const double c = std::cos(kAngle), s = std::sin(kAngle), h = size / 2.0, mid = canvas / 2.0;
        const double placed[4][4] = {{-h, -h, 0, 0}, {h, -h, 1, 0}, {-h, h, 0, 1}, {h, h, 1, 1}};
        for (const auto& k : placed)
            corners.push_back(TriVertex{float(c * k[0] - s * k[1] + mid), float(s * k[0] + c * k[1] + mid),
                                        float(k[2]), float(k[3]), 0xFFFFFFFFu});
        const size_t words = size_t(canvas) * size_t(canvas * f.bytes) / 4 + 1;
        ours.resize(words);
        theirs.resize(words);
        Reset();
        destination = pixman_image_create_bits(f.pixman, canvas, canvas, theirs.data(), canvas * f.bytes);
        texture = RasterTexture{Texels().data(), kTexture, kTexture, kind != Kind::Textured, false};
        if (kind == Kind::VertexColours) {
            // The strip's two triangles, through pixman's own rasteriser.
            const pixman_color_t opaque = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
            white = pixman_image_create_solid_fill(&opaque);
            auto point = [&](int i) {
                // Its pixel centres lie half a pixel off ours.
                return pixman_point_fixed_t{pixman_double_to_fixed(corners[size_t(i)].x + 0.5),
                                            pixman_double_to_fixed(corners[size_t(i)].y + 0.5)};
            };
            triangles.push_back(pixman_triangle_t{point(0), point(1), point(2)});
            triangles.push_back(pixman_triangle_t{point(1), point(3), point(2)});
            return;
        }
        // The matrix blit's own quad: the texture's 64 texels to `size`
        // pixels, turned, centred on the canvas (the blit's half-pixel
        // shift taken back).
        const float scale = float(size) / kTexture;
        Bench::DrawCall call;
        call.kind = Bench::DrawCall::Kind::Matrix, call.sourceRect = Rect(0, 0, kTexture, kTexture);
        call.clip = Rect(0, 0, canvas, canvas), call.x = call.y = float(mid + 0.5);
        call.matrix.m[0][0] = float(c) * scale, call.matrix.m[0][1] = -float(s) * scale;
        call.matrix.m[1][0] = float(s) * scale, call.matrix.m[1][1] = float(c) * scale;
        call.smooth = kind == Kind::Filtered;
        Bench::Placement::Of(call, canvas, canvas, at);
        // The textured class writes each texel's colour opaque; the
        // blended one, nearest, takes each texel's alpha with the
        // rasteriser's steps.
        const std::vector<uint32_t> texels =
            kind == Kind::Blended ? Bench::AlphaStepped(Texels().data(), Texels().size()) : Texels();
        source = Bench::PremultipliedWords(texels.data(), texels.size(), kind == Kind::Textured);
        picture = pixman_image_create_bits(PIXMAN_a8r8g8b8, kTexture, kTexture, source.data(), kTexture * 4);
        pixman_image_set_transform(picture, &at.transform);
        pixman_image_set_filter(picture, at.filter, at.kernel.data(), int(at.kernel.size()));
    }
    ~Quad()
    {
        for (pixman_image_t* image : {destination, picture, white})
            if (image)
                pixman_image_unref(image);
    }
    Quad(const Quad&) = delete;
    Quad& operator=(const Quad&) = delete;

    void Reset()
    {
        std::fill(ours.begin(), ours.end(), 0x40404040u);
        std::fill(theirs.begin(), theirs.end(),
                  format.code == kFormatArgb8888 ? Bench::PremultipliedWords(ours.data(), 1)[0] : 0x40404040u);
    }

    void Ours()
    {
        const bool textured = kind != Kind::VertexColours;
        RasterizeTriangles(corners.data(), 4, textured ? &texture : nullptr, WhiteColor, 0, Rect(0, 0, canvas, canvas),
                           reinterpret_cast<uint8_t*>(ours.data()), canvas * format.bytes, format.code,
                           kind == Kind::Filtered, !textured);
    }
    void Theirs()
    {
        if (kind == Kind::VertexColours) {
            pixman_composite_triangles(PIXMAN_OP_OVER, white, destination, PIXMAN_a1, 0, 0, 0, 0,
                                       int(triangles.size()), triangles.data());
            return;
        }
        // The picture is opaque inside the quad (read opaque for the
        // textured class) and clear outside: OVER stores inside, keeps outside.
        pixman_image_composite32(PIXMAN_OP_OVER, picture, nullptr, destination, at.x, at.y, 0, 0, at.x, at.y, at.w,
                                 at.h);
    }
    // The pixels the quad covers, counted by drawing it once.
    double Covered()
    {
        std::vector<uint32_t> pixels(size_t(canvas) * size_t(canvas), 0);
        RasterizeTriangles(corners.data(), 4, nullptr, WhiteColor, 0, Rect(0, 0, canvas, canvas),
                           reinterpret_cast<uint8_t*>(pixels.data()), canvas * 4, kFormatArgb8888, false, true);
        double n = 0;
        for (uint32_t p : pixels)
            n += p != 0;
        return n;
    }
};

Bench::Work Make(const Format& f, Kind kind, int size)
{
    InitSpanFillers();
    auto q = std::make_shared<Quad>(f, kind, size);
    Quad* x = q.get();
    Bench::Work w;
    w.ours = [x] { x->Ours(); };
    w.anchor = [x] { x->Theirs(); };
    w.reset = [x] { x->Reset(); };
    w.oursPicture = [x] { return Bench::Picture{x->ours.data(), x->canvas, x->canvas, x->canvas * x->format.bytes, x->format.layout}; };
    w.anchorPicture = [x] {
        return Bench::Picture{x->theirs.data(), x->canvas, x->canvas, x->canvas * x->format.bytes,
                              x->format.code == kFormatArgb8888 ? Bench::Layout::Premultiplied : x->format.layout};
    };
    if (kind == Kind::VertexColours || kind == Kind::Textured)
        w.tolerance = {f.bytes == 4 ? 1 : 0, 0.03, "the edges: pixman's rasteriser puts a pixel on an edge to "
                                                   "another side than ours; on 32 bits ours stores 255 as 254"};
    else if (kind == Kind::Blended)
        w.tolerance = {f.bytes == 4 ? 4 : 2, 0.01, "the edges (pixman puts a pixel on an edge to another side "
                                                   "than ours); weights divided by 256"};
    else
        w.tolerance = {f.bytes == 4 ? 16 : 2, 0.02, "the rasteriser's own steps: alpha from 240 up is written "
                                                    "opaque, 8 and below skipped, where pixman blends the filtered "
                                                    "mix; weights divided by 256; the rim"};
    w.units = x->Covered();
    w.keep = q;
    return w;
}

const char* KindName(Kind k)
{
    switch (k) {
    case Kind::VertexColours:
        return "vertexcolours";
    case Kind::Textured:
        return "textured";
    case Kind::Blended:
        return "blended";
    case Kind::Filtered:
        return "filtered";
    }
    return "";
}

const int kRegistered = [] {
    for (int size : {16, 64, 512})
        Bench::Register({"SpriteQuad/" + std::to_string(size), "Raster sprite quad, " + std::to_string(size) + " px",
                         "pixman", 1.0, [size](bool) { return Make(kFormats[0], Kind::Blended, size); }});
    for (Kind kind : {Kind::VertexColours, Kind::Textured, Kind::Blended, Kind::Filtered})
        for (const Format& format : kFormats) {
            const Format* f = &format;
            Bench::Register({std::string("FillRate/") + KindName(kind) + "/" + f->name,
                             std::string("Raster fill rate, ") + KindName(kind) + ", " + f->name, "pixman", 1.0,
                             [f, kind](bool quick) { return Make(*f, kind, quick ? 128 : 512); }});
        }
    return 0;
}();

} // namespace
