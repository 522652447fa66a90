#pragma once
// The demo file: a header (magic, version, random seed, the product version
// it was recorded with), the marker block, the update count at the time of
// writing and the bytes of the record stream. Little-endian throughout; the
// marker block and the stream are bit-buffer images.
#include "engine/crash/DemoChannel.h"
#include "engine/util/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl {

inline constexpr uint32_t kDemoFileMagic = 0x42BEEF78;
inline constexpr uint32_t kDemoFileVersion = 2;
// The longest version text a reader takes.
inline constexpr size_t kDemoMaxVersionText = 255;

// Long-record commands of the stream (the HTTP result and the filler are
// declared with the crash handling, which writes them too).
enum DemoCommand {
    DEMO_MOUSE_POSITION = 0,
    DEMO_ACTIVATE = 1,
    DEMO_MINIMISE = 2,
    DEMO_KEY_DOWN = 3,
    DEMO_KEY_UP = 4,
    DEMO_KEY_CHAR = 5,
    DEMO_CLOSE = 6,
    DEMO_MOUSE_ENTER = 7,
    DEMO_MOUSE_EXIT = 8,
    DEMO_LOADING_COMPLETED = 9,
    DEMO_REGISTRY_READ = 11,
    DEMO_REGISTRY_WRITE = 12,
    DEMO_FILE_READ = 15,
    DEMO_HTTP_RESULT = kDemoCommandHttpResult,
    DEMO_SYNC_BUFFER = 18,
    DEMO_MOUSE_WHEEL = 21,
    DEMO_DISPLAY_MODE = 23,
    DEMO_FILLER = kDemoCommandFiller,
};

// Short-record sub-commands.
enum DemoShortCommand {
    DEMO_SHORT_MOUSE_MOVE = 0,
    DEMO_SHORT_MOUSE_BUTTON = 1,
};

struct DemoMarker {
    std::string mName;
    int mUpdate = 0;
};

struct DemoFileContents {
    uint32_t mVersion = 0;
    uint32_t mSeed = 0;
    std::vector<DemoMarker> mMarkers;
    int mLength = 0;
    std::vector<uint8_t> mStream;
};

// Reads a whole file's bytes. False with the text to show: "Invalid demo
// file." for anything malformed, or the version mismatch naming the text
// the file was recorded with.
bool ParseDemoFile(const uint8_t* data, size_t size, const std::string& productVersion, DemoFileContents& out,
                   std::string& error);

// The file's bytes, version 2.
std::string SerializeDemoFile(uint32_t seed, const std::string& productVersion,
                              const std::vector<DemoMarker>& markers, int length, const Buffer& stream);

// Reads `length` bytes that the stream claims to hold: never more than are
// left in it (a damaged stream ends there).
std::vector<uint8_t> ReadDemoBytes(Buffer& buffer, uint32_t length);
// Moves the read position over `length` bytes, at most to the end.
void SkipDemoBytes(Buffer& buffer, uint32_t length);

} // namespace Jorl
