// The demo file: the golden bytes of a short recording, the reader's
// answers to good and damaged files, and the playback's start from a file.
#include "TestApp.h"

#include "engine/app/DemoFile.h"
#include "engine/platform/files/AtomicFile.h"
#include "engine/platform/window/VirtualKeys.h"
#include "engine/util/MersenneTwister.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Jorl {
namespace {

using namespace Platform;
using Testing::ScopedHomes;
using Testing::TempFolder;
using Testing::TestApp;

// Reads in binary so the bytes compare exactly. A missing file gives an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The message goes to the main window and is processed at once. While recording, it becomes stream
// records at the current mUpdateCount.
void Queue(TestApp& app, uint32_t message, WParam wParam, LParam lParam)
{
    app.mDeferredMessages.push_back({app.mMainWindow, message, wParam, lParam});
    app.ProcessDeferredMessages(true);
}

TEST(DemoFileTest, AShortRecordingHasTheseBytes)
{
    ScopedHomes homes;
    TestApp app;
    app.mDemo.mRecording = true;
    app.mRandomSeed = 0x01020304;
    app.mProductVersion = "v1";
    app.mDemo.mFileName = homes.Path() + "/short.dmo";

    Queue(app, WM_KEYDOWN, 'A', 0);          // update 0
    // The 40-update gap exceeds the 4-bit delta, whose largest value is 15, so it is written as 15
    // + 15 + 10: two fillers and a header with 10.
    app.mUpdateCount = 40;
    Queue(app, WM_MOUSEMOVE, 0, MakeLParam(10, 20)); // two fillers, a relative move, mouse entered
    app.mUpdateCount = 41;
    Queue(app, WM_CHAR, 0xE9, 0);
    app.mUpdateCount = 42;
    // The demo length written is the update count at this moment, 42.
    app.WriteDemoFile();

    const unsigned char expected[] = {
        0x78, 0xEF, 0xBE, 0x42, // magic
        0x02, 0x00, 0x00, 0x00, // version
        0x04, 0x03, 0x02, 0x01, // seed
        0x02, 0x00, 'v', '1',   // product version
        0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // marker block: no markers
        0x2A, 0x00, 0x00, 0x00, // demo length 42
        // Bits from bit 0 up: key down 'A' (delta 0, long, 3, 0x41); two
        // fillers (15, long, 31); delta 10, short move (10, 20); mouse
        // entered (0, long, 7); delta 1, char (long, 5, wide, 0x00E9).
        0x60, 0x04, 0xBD, 0xFF, 0xBE, 0xA6, 0x50, 0xE0, 0x84, 0x32, 0x1D, 0x00};
    // The whole file must match byte for byte. The seed appears low byte first.
    EXPECT_EQ(ReadWhole(app.mDemo.mFileName), std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

TEST(DemoFileTest, NothingIsWrittenWithoutRecording)
{
    ScopedHomes homes;
    TestApp app;
    app.mDemo.mFileName = homes.Path() + "/none.dmo";
    // Without mRecording set, no file is created.
    app.WriteDemoFile();
    EXPECT_FALSE(std::filesystem::exists(app.mDemo.mFileName));
}

// A file image built field by field.
struct FileBuilder {
    std::string bytes;
    // Writes low byte first, matching the file's little-endian fields.
    FileBuilder& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char(v >> (8 * i)));
        return *this;
    }
    FileBuilder& U16(uint32_t v)
    {
        bytes.push_back(char(v));
        bytes.push_back(char(v >> 8));
        return *this;
    }
    FileBuilder& Text(const std::string& s)
    {
        bytes += s;
        return *this;
    }
    // The header is magic, version, seed 77, a 16-bit text length and the version text. Version 2
    // follows it with a 32-bit marker-block size, the block, the 32-bit length and the stream.
    FileBuilder& Header(uint32_t version, const std::string& text)
    {
        return U32(kDemoFileMagic).U32(version).U32(77).U16(uint32_t(text.size())).Text(text);
    }
};

TEST(DemoFileTest, TheReaderTakesGoodFilesAndRefusesDamagedOnes)
{
    // The block is a count followed by name and update pairs: two markers, at 10 and 900.
    Buffer markerBlock;
    markerBlock.WriteLong(2);
    markerBlock.WriteString("start");
    markerBlock.WriteLong(10);
    markerBlock.WriteString("boss");
    markerBlock.WriteLong(900);
    std::string block(reinterpret_cast<const char*>(markerBlock.GetData()), size_t(markerBlock.GetDataLen()));
    Buffer oneMarker;
    // This block counts 3 markers but holds only 1.
    oneMarker.WriteLong(3);
    oneMarker.WriteString("a");
    oneMarker.WriteLong(1);
    std::string shortBlock(reinterpret_cast<const char*>(oneMarker.GetData()), size_t(oneMarker.GetDataLen()));

    const std::string invalid = "Invalid demo file.";
    struct Case {
        const char* name;
        std::string bytes;
        // An empty error means the case must parse. Otherwise this is the exact message expected.
        std::string error; // empty: read
        size_t markers;
    } cases[] = {
        {"version 2 with markers", FileBuilder().Header(2, "v1").U32(uint32_t(block.size())).Text(block).U32(1000).Text("xy").bytes,
         "", 2},
        {"version 1 has no marker block", FileBuilder().Header(1, "v1").U32(1000).Text("xy").bytes, "", 0},
        {"wrong magic", FileBuilder().U32(0x42BEEF79).U32(2).U32(0).U16(0).U32(4).U32(0).U32(5).Text("x").bytes,
         invalid, 0},
        {"another version text", FileBuilder().Header(2, "v9").U32(4).U32(0).U32(5).Text("x").bytes,
         "This demo file appears to be for 'v9'", 0},
        {"a version text over 255 bytes is cut in the message",
         FileBuilder().Header(2, std::string(300, 'q')).U32(4).U32(0).U32(5).Text("x").bytes,
         "This demo file appears to be for '" + std::string(255, 'q') + "'", 0},
        {"marker block as long as the rest", FileBuilder().Header(2, "v1").U32(9).U32(0).U32(5).Text("x").bytes,
         invalid, 0},
        {"fewer markers than counted", FileBuilder().Header(2, "v1").U32(uint32_t(shortBlock.size())).Text(shortBlock).U32(5).Text("x").bytes,
         invalid, 0},
        {"no stream byte", FileBuilder().Header(2, "v1").U32(4).U32(0).U32(5).bytes, invalid, 0},
        {"cut inside the header", FileBuilder().Header(2, "v1").bytes.substr(0, 13), invalid, 0},
        {"empty file", std::string(), invalid, 0},
    };
    for (const Case& c : cases) {
        DemoFileContents contents;
        std::string error;
        // "v1" is the product version the reader expects. A file written for another text is
        // refused, and its text is quoted, cut to 255 characters.
        bool ok = ParseDemoFile(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), "v1", contents, error);
        EXPECT_EQ(ok, c.error.empty()) << c.name;
        if (!c.error.empty()) {
            EXPECT_EQ(error, c.error) << c.name;
            continue;
        }
        EXPECT_EQ(contents.mSeed, 77u) << c.name;
        EXPECT_EQ(contents.mLength, 1000) << c.name;
        EXPECT_EQ(std::string(contents.mStream.begin(), contents.mStream.end()), "xy") << c.name;
        ASSERT_EQ(contents.mMarkers.size(), c.markers) << c.name;
    }

    // The first case is parsed again to check the marker contents, not only their count.
    DemoFileContents contents;
    std::string error;
    std::string good = cases[0].bytes;
    ASSERT_TRUE(ParseDemoFile(reinterpret_cast<const uint8_t*>(good.data()), good.size(), "v1", contents, error));
    EXPECT_EQ(contents.mMarkers[1].mName, "boss");
    EXPECT_EQ(contents.mMarkers[1].mUpdate, 900);
}

TEST(DemoFileTest, WrittenMarkersAndStreamReadBack)
{
    Buffer stream;
    stream.WriteBits(5, 3);
    std::vector<DemoMarker> markers = {{"one", 5}, {"two", 70000}};
    // Three bits of value 5, filled from bit 0, become one stream byte 5. The file is written as
    // version 2, and update 70000 round-trips although it exceeds 16 bits.
    std::string bytes = SerializeDemoFile(1234, "v2.0", markers, 99, stream);
    DemoFileContents contents;
    std::string error;
    ASSERT_TRUE(ParseDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "v2.0", contents, error))
        << error;
    EXPECT_EQ(contents.mVersion, 2u);
    EXPECT_EQ(contents.mSeed, 1234u);
    EXPECT_EQ(contents.mLength, 99);
    ASSERT_EQ(contents.mMarkers.size(), 2u);
    EXPECT_EQ(contents.mMarkers[1].mName, "two");
    EXPECT_EQ(contents.mMarkers[1].mUpdate, 70000);
    EXPECT_EQ(contents.mStream, std::vector<uint8_t>{5});
}

TEST(DemoFileTest, PlaybackStartsFromTheFileOrSaysWhyNot)
{
    ScopedHomes homes;
    TestApp app;
    app.mProductVersion = "v1";
    app.mDemo.mFileName = homes.Path() + "/missing.dmo";
    std::string error;
    // A missing file fails, and the error names its path.
    EXPECT_FALSE(app.ReadDemoHeader(error));
    EXPECT_EQ(error, "Demo file not found: " + app.mDemo.mFileName);

    Buffer stream;
    stream.WriteBits(0, 4);
    app.mDemo.mFileName = homes.Path() + "/good.dmo";
    ASSERT_TRUE(WriteFileAtomically(app.mDemo.mFileName, SerializeDemoFile(4242, "v1", {{"m", 3}}, 500, stream)));
    // A good file sets the seed, the length and the markers on the application.
    ASSERT_TRUE(app.ReadDemoHeader(error)) << error;
    EXPECT_EQ(app.mRandomSeed, 4242);
    EXPECT_EQ(app.mDemo.mLength, 500);
    ASSERT_EQ(app.mDemo.mMarkers.size(), 1u);
    EXPECT_EQ(app.mDemo.mMarkers[0].mUpdate, 3);
    // The generator runs from the recorded seed.
    MersenneTwister expected(4242);
    // The global generator is seeded from the file, so its first value matches a fresh generator
    // seeded with 4242.
    EXPECT_EQ(GlobalRandom().Next(), expected.Next());
}

} // namespace
} // namespace Jorl
