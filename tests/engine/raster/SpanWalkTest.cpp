// Which pixels the span walk visits and the attributes it hands over.
#include "RasterFixtures.h"
#include "RasterReference.h"

#include "engine/raster/SpanWalk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <map>
#include <set>
#include <utility>
#include <vector>

using namespace Jorl;

namespace {

struct Visit {
    int x, y;
    int32_t a;
    bool operator<(const Visit& o) const { return std::pair(y, x) < std::pair(o.y, o.x); }
};

// The walk over a grid of 32-bit pixels 2048 wide whose origin sits at
// column 512 of row 64 of a larger block, so that negative positions and
// wide spans have somewhere to point.
struct Recorder {
    static constexpr int kStride = 2048;
    static constexpr int kOriginRow = 64;
    static constexpr int kOriginColumn = 512;
    // The stage only records addresses; the block is never written.
    static std::vector<uint32_t>& Block()
    {
        static std::vector<uint32_t> block(size_t(kStride) * 192);
        return block;
    }
    uint32_t* origin = Block().data() + kStride * kOriginRow + kOriginColumn;
    std::vector<Visit> visits;
};
Recorder* gRecorder = nullptr;

struct RecordingStage {
    using Pixel = uint32_t;
    static constexpr int kFirstAttribute = kSpanFieldA;
    static constexpr int kAttributeCount = 1;
    static constexpr bool kScalesVertexColours = false;
    RecordingStage(const SpanTexture*, const SpanColor*) {}
    void operator()(uint32_t* p, const int32_t* q) const
    {
        const ptrdiff_t offset = p - gRecorder->origin;
        const int y = int((offset + Recorder::kOriginColumn + Recorder::kOriginRow * Recorder::kStride) /
                          Recorder::kStride) -
                      Recorder::kOriginRow;
        gRecorder->visits.push_back({int(offset - ptrdiff_t(y) * Recorder::kStride), y, q[0]});
    }
};

std::vector<Visit> WalkPixels(const std::array<SpanVertex, 3>& v)
{
    Recorder recorder;
    gRecorder = &recorder;
    SpanTexture texture;
    SpanColor color;
    SpanWalk<RecordingStage>(v.data(), reinterpret_cast<uint8_t*>(recorder.origin), Recorder::kStride * 4,
                             &texture, &color);
    gRecorder = nullptr;
    return recorder.visits;
}

SpanVertex At(double x, double y, int alpha = 0)
{
    SpanVertex v;
    v.x = int32_t(x * 65536.0);
    v.y = int32_t(y * 65536.0);
    v.a = alpha << 16;
    return v;
}

std::set<std::pair<int, int>> Covered(const std::vector<Visit>& visits)
{
    std::set<std::pair<int, int>> pixels;
    for (const Visit& v : visits)
        pixels.insert({v.x, v.y});
    return pixels;
}

using Pixels = std::set<std::pair<int, int>>;

TEST(SpanWalkTest, CoversThePixelsWhoseCentresLieInside)
{
    struct Case {
        const char* what;
        std::array<SpanVertex, 3> triangle;
        Pixels expected;
    };
    const Case cases[] = {
        {"right angle at the origin",
         {At(0, 0), At(4, 0), At(0, 4)},
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}},
        {"moved by half a pixel", {At(0.5, 0.5), At(4.5, 0.5), At(0.5, 4.5)}, {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {1, 3}}},
        {"one row from 0.0 to 1.0", {At(0, 0), At(8, 0), At(0, 1)}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}}},
        {"one row from 0.5 to 1.5", {At(0, 0.5), At(4, 0.5), At(0, 1.5)}, {{0, 1}, {1, 1}}},
        {"span from 2.0 to 5.0", {At(2, 0), At(5, 0), At(2, 1)}, {{2, 0}, {3, 0}, {4, 0}}},
        {"span from 2.25 to 2.75", {At(2.25, 0), At(2.75, 0), At(2.25, 1)}, {}},
        {"all y between the same two row centres", {At(0, 0.1), At(30, 0.5), At(15, 0.9)}, {}},
        {"equal y", {At(0, 3), At(30, 3), At(15, 3)}, {}},
        {"on one line", {At(0, 0), At(1, 1), At(2, 2)}, {}},
        {"flat bottom, its apex on a row centre", {At(2, 0), At(0, 2), At(4, 2)}, {{1, 1}, {2, 1}}},
        {"flat top", {At(0, 0), At(4, 0), At(2, 2)}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}}},
        {"negative corner", {At(-0.5, -1), At(2, -1), At(-0.5, 1)}, {{0, -1}, {1, -1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::array<int, 3> order = {0, 1, 2};
        do {
            const std::array<SpanVertex, 3> v = {c.triangle[order[0]], c.triangle[order[1]], c.triangle[order[2]]};
            const std::vector<Visit> visits = WalkPixels(v);
            EXPECT_EQ(Covered(visits), c.expected);
            EXPECT_EQ(visits.size(), c.expected.size()) << "a pixel visited twice";
            EXPECT_TRUE(std::is_sorted(visits.begin(), visits.end())) << "rows top down, left to right";
        } while (std::next_permutation(order.begin(), order.end()));
    }
}

TEST(SpanWalkTest, AttributesStartFromTheLongEdgeAndStepPerPixel)
{
    // Alpha 255 at (0, 0) and 0 at the other two corners: rows start at
    // 255, 191.25, 127.5 and 63.75 and fall by 63.75 per pixel.
    const std::vector<Visit> visits = WalkPixels({At(0, 0, 255), At(4, 0, 0), At(0, 4, 0)});
    std::map<std::pair<int, int>, int32_t> alpha;
    for (const Visit& v : visits)
        alpha[{v.x, v.y}] = v.a;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x + y < 4; ++x)
            EXPECT_EQ(alpha.at({x, y}), 0xFF0000 - (x + y) * 0x3FC000) << x << "," << y;
    // An attribute equal at all three corners stays exactly constant.
    for (const Visit& v : WalkPixels({At(0.3, 0.1, 77), At(9.7, 2.2, 77), At(3.1, 8.9, 77)}))
        EXPECT_EQ(v.a, 77 << 16);
}

TEST(SpanWalkTest, VertexOrderNeverChangesTheCoverage)
{
    std::mt19937 random(19);
    for (int trial = 0; trial < 300; ++trial) {
        std::array<SpanVertex, 3> v;
        RasterTest::RandomTriangle(random, 40, 40, 4, 4, v.data());
        const Pixels expected = Covered(WalkPixels(v));
        std::array<int, 3> order = {0, 1, 2};
        while (std::next_permutation(order.begin(), order.end()))
            ASSERT_EQ(Covered(WalkPixels({v[order[0]], v[order[1]], v[order[2]]})), expected) << trial;
    }
}

TEST(SpanWalkTest, TwoTrianglesSharingAnEdgeDrawEachPixelOnce)
{
    std::mt19937 random(20);
    for (int trial = 0; trial < 300; ++trial) {
        // A fan of four triangles around a centre point, one corner in each
        // quadrant around it: together they cover the quad of the outer
        // corners, each pixel once.
        std::array<SpanVertex, 5> p;
        p[4] = At(20 + double(random() % 1000) / 100.0, 20 + double(random() % 1000) / 100.0);
        for (int i = 0; i < 4; ++i) {
            const double angle = (i + 0.05 + 0.9 * double(random() % 1000) / 1000.0) * 1.5707963267948966;
            const double radius = 2.0 + double(random() % 1800) / 100.0;
            p[i] = At(double(p[4].x) / 65536.0 + radius * std::cos(angle),
                      double(p[4].y) / 65536.0 + radius * std::sin(angle));
        }
        std::map<std::pair<int, int>, int> count;
        for (int i = 0; i < 4; ++i)
            for (const Visit& v : WalkPixels({p[4], p[i], p[(i + 1) % 4]}))
                ++count[{v.x, v.y}];
        for (const auto& [pixel, n] : count)
            ASSERT_EQ(n, 1) << "trial " << trial << " pixel " << pixel.first << "," << pixel.second;
    }
}

TEST(SpanWalkTest, SliverSpansStayInsideTheTrianglesBox)
{
    // Less than 1/32 pixel high, crossing a row centre, 1000 pixels wide:
    // the edge steps overflow, the span must not leave the corners' x range.
    const SpanVertex sliver[3] = {At(10, 0.99), At(1010, 1.0), At(500, 1.001)};
    for (const Visit& v : WalkPixels({sliver[0], sliver[1], sliver[2]})) {
        EXPECT_GE(v.x, 10);
        EXPECT_LT(v.x, 1010);
        EXPECT_EQ(v.y, 1);
    }
    // One unit wide and high, its top corner on a pixel centre: that pixel.
    SpanVertex tiny[3] = {At(3, 1), At(3, 1), At(3, 1)};
    tiny[1].x += 1;
    tiny[2].y += 1;
    EXPECT_EQ(Covered(WalkPixels({tiny[0], tiny[1], tiny[2]})), (Pixels{{3, 1}}));
}

TEST(SpanWalkTest, MatchesTheReferenceWalk)
{
    std::mt19937 random(21);
    for (int trial = 0; trial < 500; ++trial) {
        std::array<SpanVertex, 3> v;
        RasterTest::RandomTriangle(random, 60, 60, 4, 4, v.data());
        std::vector<Visit> expected;
        RasterReference::Walk(v.data(), [&](int x, int y, const RasterReference::Attributes& q) {
            expected.push_back({x, y, q.a});
        });
        const std::vector<Visit> visits = WalkPixels(v);
        ASSERT_EQ(visits.size(), expected.size()) << trial;
        for (size_t i = 0; i < visits.size(); ++i) {
            ASSERT_EQ(visits[i].x, expected[i].x) << trial;
            ASSERT_EQ(visits[i].y, expected[i].y) << trial;
            ASSERT_EQ(visits[i].a, expected[i].a) << trial;
        }
    }
}

TEST(SpanWalkTest, RowsArePitchApartWithTheOddBytesDropped)
{
    InitSpanFillers();
    SpanVertex v[3] = {At(0, 0, 255), At(2, 0, 255), At(0, 3, 255)};
    for (SpanVertex& s : v)
        s.r = s.g = s.b = 255 << 16;
    // A 16-bit destination with an odd pitch advances by the pitch less one
    // byte; a 32-bit one by the pitch with its two low bits cleared.
    struct Case {
        int index;
        int32_t pitch;
        int bytesPerPixel;
    };
    for (const Case& c : {Case{4, 19, 4}, Case{4, 16, 4}, Case{68, 9, 2}, Case{68, 8, 2}}) {
        std::vector<uint8_t> bytes(64, 0);
        SpanFillerTable[c.index](v, bytes.data(), c.pitch, nullptr, nullptr);
        const int rowBytes = (c.pitch / c.bytesPerPixel) * c.bytesPerPixel;
        std::vector<uint8_t> expected(64, 0);
        // The edge from (2, 0) to (0, 3) crosses rows 1 and 2 at 1.33 and 0.67.
        for (int y = 0; y < 3; ++y) {
            const int width = y < 2 ? 2 : 1;
            for (int x = 0; x < width; ++x)
                std::fill_n(expected.begin() + y * rowBytes + x * c.bytesPerPixel, c.bytesPerPixel, 0xFF);
        }
        EXPECT_EQ(bytes, expected) << c.index << " pitch " << c.pitch;
    }
}

TEST(SpanWalkTest, ANegativePitchGoesUpwards)
{
    InitSpanFillers();
    // Rows stored bottom up: the walk starts at the last row and steps back.
    RasterTest::GuardedSurface surface(8, 8, 4);
    SpanVertex v[3] = {At(0, 0, 255), At(8, 0, 255), At(0, 8, 255)};
    for (SpanVertex& s : v)
        s.r = 255 << 16;
    SpanTexture texture;
    SpanColor color;
    SpanFillerTable[4](v, surface.Row(7), -surface.Pitch(), &texture, &color);
    EXPECT_TRUE(surface.GuardIntact());
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(surface.Get32(x, 7 - y), x + y < 8 ? 0xFFFF0000u : 0u) << x << "," << y;
}

} // namespace
