// The polygon clipper's passes, vertex interpolation and the vertex list.
#include "engine/display/PolygonClipper.h"

#include <gtest/gtest.h>

using namespace Jorl;

namespace {

// Builds a test vertex at (x, y) with texture coordinates u, v and diffuse colour c (opaque white
// by default); z and specular are 0, and the field between z and the colour is 1.
ScreenVertex At(float x, float y, float u = 0, float v = 0, uint32_t c = 0xFFFFFFFFu)
{
    return ScreenVertex{x, y, 0, 1, c, 0, u, v};
}

// Flattens a list into (x, y) pairs in order, so EXPECT_EQ can compare a whole clipped polygon,
// vertex order included, against the expected one.
std::vector<std::pair<float, float>> Points(const VertexList& list)
{
    std::vector<std::pair<float, float>> out;
    for (int i = 0; i < list.Size(); ++i)
        out.emplace_back(list[i].x, list[i].y);
    return out;
}

TEST(PolygonClipper, PassesKeepTheirSide)
{
    VertexList square, out;
    for (auto [x, y] : {std::pair{0, 0}, {0, 10}, {10, 10}, {10, 0}})
        square.Add(At(float(x), float(y)));
    using P = std::vector<std::pair<float, float>>;
    // The two vertices left of x = 5 are dropped and replaced by the crossings at x = 5 on the
    // edges that leave and re-enter the kept side, which gives (5, 0) and (5, 10).
    ClipPolygonAgainstMin(COMPONENT_X, 5, square, out);
    EXPECT_EQ(Points(out), (P{{5, 0}, {5, 10}, {10, 10}, {10, 0}}));
    // A bound past every vertex leaves the output empty, and the four vertices from the previous
    // pass are gone too, so each pass overwrites out rather than appending to it.
    ClipPolygonAgainstMin(COMPONENT_X, 20, square, out);
    EXPECT_EQ(out.Size(), 0);
    ClipPolygonAgainstMax(COMPONENT_Y, 5, square, out);
    EXPECT_EQ(Points(out), (P{{0, 0}, {0, 5}, {10, 5}, {10, 0}}));
    // With the bound at the top edge, the crossings land on the two top vertices, so the result
    // equals the input square.
    ClipPolygonAgainstMax(COMPONENT_Y, 10, square, out);
    EXPECT_EQ(Points(out), (P{{0, 0}, {0, 10}, {10, 10}, {10, 0}})) << "on the bound counts as outside; the cut sits on it";

    VertexList one;
    one.Add(At(1, 1));
    // A leftover vertex in out shows that a one-vertex input still clears the output.
    out.Add(At(7, 7));
    ClipPolygonAgainstMin(COMPONENT_X, 0, one, out);
    EXPECT_EQ(out.Size(), 0) << "fewer than two vertices give nothing";
}

TEST(PolygonClipper, UnitTextureSquareCutsTextureCoordinates)
{
    VertexList list;
    list.Add(At(0, 0, -0.5f, 0.5f));
    list.Add(At(20, 0, 1.5f, 0.5f));
    list.Add(At(0, 10, -0.5f, 0.9f));
    // Along the top edge u = -0.5 + x / 10, so the cuts at u = 0 and u = 1 fall at x = 5 and x =
    // 15, and x keeps following u at each new vertex.
    ClipToUnitTexture(list);
    ASSERT_GT(list.Size(), 2);
    for (int i = 0; i < list.Size(); ++i) {
        EXPECT_GE(list[i].u, 0.0f);
        EXPECT_LE(list[i].u, 1.0f);
        // x follows u along the cut: u = -0.5 + x / 10 on the top edge.
        if (list[i].y == 0) {
            EXPECT_FLOAT_EQ(list[i].u, -0.5f + list[i].x / 10);
        }
    }
}

TEST(PolygonClipper, InterpolationOfColoursAndComponents)
{
    const ScreenVertex black = At(0, 0, 0, 0, 0xFF000000u);
    const ScreenVertex white = At(10, 20, 1, 2, 0xFFFFFFFFu);
    // Colours blend channel by channel: halfway from 0x00 to 0xFF gives 0x7F in either order, and
    // alpha stays 0xFF because both ends have it.
    EXPECT_EQ(InterpolateVertex(black, white, 0.5f).diffuse, 0xFF7F7F7Fu);
    EXPECT_EQ(InterpolateVertex(white, black, 0.5f).diffuse, 0xFF7F7F7Fu);
    ScreenVertex mid = InterpolateVertex(black, white, 0.25f);
    EXPECT_FLOAT_EQ(mid.x, 2.5f);
    EXPECT_FLOAT_EQ(mid.y, 5.0f);
    EXPECT_FLOAT_EQ(mid.u, 0.25f);
    EXPECT_FLOAT_EQ(mid.v, 0.5f);
    // z and specular are taken from the first vertex rather than blended, so 3 and 9 survive at t
    // = 0.3.
    ScreenVertex first = white;
    first.z = 3;
    first.specular = 9;
    ScreenVertex same = InterpolateVertex(first, At(0, 0, 0, 0, 0xFFFFFFFFu), 0.3f);
    EXPECT_EQ(same.z, 3.0f);
    EXPECT_EQ(same.specular, 9u);
    EXPECT_EQ(same.diffuse, 0xFFFFFFFFu);
    EXPECT_EQ(VertexComponent(white, COMPONENT_V), 2.0f);
    // A component index outside the known ones reads as 0.
    EXPECT_EQ(VertexComponent(white, 7), 0.0f);
}

TEST(VertexList, GrowsPastItsPlaceAndCopies)
{
    VertexList list;
    // 250 adds push the list past its starting storage; the first and last values must survive the
    // growth, and the copy below must carry them all.
    for (int i = 0; i < 250; ++i)
        list.Add(At(float(i), 0));
    ASSERT_EQ(list.Size(), 250);
    EXPECT_EQ(list[0].x, 0.0f);
    EXPECT_EQ(list[249].x, 249.0f);
    VertexList copy = list;
    EXPECT_EQ(copy.Size(), 250);
    EXPECT_EQ(copy[150].x, 150.0f);
    list.Clear();
    list.Add(At(-1, 0));
    EXPECT_EQ(list.Size(), 1);
    EXPECT_EQ(list[0].x, -1.0f);
    // Assigning a shorter list shrinks the copy to that size.
    copy = list;
    EXPECT_EQ(copy.Size(), 1);
    EXPECT_EQ(copy[0].x, -1.0f);
}

} // namespace
