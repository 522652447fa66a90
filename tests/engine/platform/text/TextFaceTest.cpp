// The system's text faces: which file a family resolves to, the cell
// metrics, line widths and the coverage a line renders.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/text/TextFace.h"

namespace {

using Jorl::Platform::FaceFile;
using Jorl::Platform::FindFaceFile;
using Jorl::Platform::TextFace;

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST(TextFace, FamiliesResolveThroughFontconfig)
{
    struct Case {
        const char* mFamily;
        bool mBold;
        const char* mFile;
    };
    const Case cases[] = {
        {"DejaVu Sans", false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, "DejaVuSans-Bold.ttf"},
        // The metric-compatible face where there is one...
        {"Arial", false, "LiberationSans-Regular.ttf"},
        {"Arial", true, "LiberationSans-Bold.ttf"},
        // ... and the default sans face for families nobody has.
        {"Arial Unicode MS", false, "DejaVuSans.ttf"},
        {"Tahoma", false, "DejaVuSans.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mFamily);
        const FaceFile file = FindFaceFile(c.mFamily, c.mBold, false);
        EXPECT_EQ(FileName(file.mPath), c.mFile);
        EXPECT_FALSE(file.mSynthesizeBold);
    }

    Jorl::Platform::RegisterFaceFile("Pinned Face", kDejaVuSans);
    EXPECT_EQ(FindFaceFile("Pinned Face", true, true).mPath, kDejaVuSans);
    auto pinned = TextFace::Open("Pinned Face", 13, true, false, false);
    ASSERT_NE(pinned, nullptr);
    EXPECT_TRUE(pinned->GetFile().mSynthesizeBold) << "a pinned file is made bold by hand";

    EXPECT_EQ(TextFace::OpenFile(FaceFile{"/nonexistent/face.ttf"}, 13, false), nullptr);
}

TEST(TextFace, MetricsAndWidths)
{
    auto face = TextFace::OpenFile(FaceFile{kDejaVuSans}, 13, false);
    ASSERT_NE(face, nullptr);
    // The face's own Windows cell metrics, 1901 and 483 units of 2048.
    EXPECT_EQ(face->GetAscent(), 12);
    EXPECT_EQ(face->GetDescent(), 3);
    EXPECT_EQ(face->GetHeight(), 15);

    const int i = face->LineWidth(L"i"), m = face->LineWidth(L"m");
    EXPECT_GT(i, 0);
    EXPECT_GT(m, i);
    EXPECT_EQ(face->LineWidth(L"imi"), 2 * i + m) << "whole-pixel advances, no kerning";
    EXPECT_EQ(face->LineWidth(L"AV"), face->LineWidth(L"A") + face->LineWidth(L"V"));
    EXPECT_EQ(face->LineWidth(L""), 0);
    EXPECT_EQ(face->LineWidth(L"\t\n\r\x7F"), 0);
    EXPECT_EQ(face->TextWidth(L"ii\nmmm\r\nm\ri"), 3 * m);
    EXPECT_EQ(face->TextWidth(L"mm\n"), 2 * m);
    // Bigger sizes scale the cell.
    auto big = TextFace::OpenFile(FaceFile{kDejaVuSans}, 26, false);
    EXPECT_EQ(big->GetHeight(), 30);
}

TEST(TextFace, RenderedCoverage)
{
    auto face = TextFace::OpenFile(FaceFile{kDejaVuSans}, 20, true);
    ASSERT_NE(face, nullptr);
    const int width = face->LineWidth(L"Il") + 4, height = face->GetHeight();
    std::vector<uint8_t> mask(size_t(width * height), 0);
    face->RenderLine(L"Il", 2, 0, mask.data(), width, height, width);
    auto at = [&](int x, int y) { return int(mask[size_t(y * width + x)]); };

    // The stems are fully covered somewhere, the left margin never.
    int full = 0;
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(at(0, y), 0);
        for (int x = 0; x < width; ++x)
            full += at(x, y) == 255;
    }
    EXPECT_GT(full, 2 * 10);
    // Nothing above the tallest glyphs, and the underline's row is covered
    // from the pen's start to its end below the baseline.
    for (int x = 0; x < width; ++x)
        EXPECT_EQ(at(x, 0), 0) << x;
    int underlineRows = 0;
    for (int y = face->GetAscent(); y < height; ++y) {
        bool whole = true;
        for (int x = 2; x < width - 2; ++x)
            whole = whole && at(x, y) == 255;
        underlineRows += whole;
    }
    EXPECT_GE(underlineRows, 1);

    // Cut at the mask's edges, never past them.
    std::vector<uint8_t> small(4 * 4 + 4, 0xAB);
    face->RenderLine(L"WWW", -30, -10, small.data(), 4, 4, 4);
    for (size_t k = 16; k < small.size(); ++k)
        EXPECT_EQ(small[k], 0xAB);
}

} // namespace
