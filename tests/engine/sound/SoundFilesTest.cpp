// The sound file readers on small files made here: WAV with its extra
// chunks, AU in both encodings, Ogg Vorbis, and damaged files of each kind.
#include "SoundTestSupport.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/sound/SoundFiles.h"

#include <gtest/gtest.h>

namespace Jorl {
namespace {

using namespace SoundTest;
using SoundFiles::DecodedSound;
using Reader = bool (*)(PakFile*, DecodedSound&, std::string&);

// Fixture that gives each test its own temporary folder. Each Read call writes a fresh file there,
// opens it through the pak layer and hands the open file to one of the SoundFiles readers.
class SoundFilesTest : public ::testing::Test {
protected:
    // Writes the bytes to a file and reads it with the reader.
    bool Read(Reader reader, const std::string& bytes, DecodedSound& out, std::string& error,
              const std::string& name = "sound.bin")
    {
        // The file is rewritten on each call under the same default name, so the cases in a loop
        // replace one another's bytes instead of piling up.
        Platform::Testing::WriteWholeFile(mFolder / name, bytes);
        PakFile* file = PakFOpen(mFolder / name, "rb");
        EXPECT_NE(file, nullptr);
        // The reader fills out, and fills error when it refuses; the file is closed below whatever
        // the result.
        bool ok = reader(file, out, error);
        PakFClose(file);
        return ok;
    }
    // For cases that must load. A failure is recorded together with the reader's error text, and
    // the caller's ASSERT_TRUE then stops on it.
    bool Read(Reader reader, const std::string& bytes, DecodedSound& out)
    {
        std::string error;
        bool ok = Read(reader, bytes, out, error);
        EXPECT_TRUE(ok) << error;
        return ok;
    }
    // Turns the decoded byte vector into a string so it compares directly with the test's string
    // literals.
    static std::string AsString(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    Platform::Testing::TempFolder mFolder;
};

TEST_F(SoundFilesTest, WavSamplesOfEachWidthAndChannelCountArriveAsStored)
{
    struct Case {
        int channels, bits;
        uint32_t rate;
    } cases[] = {{1, 8, 11025}, {2, 8, 22050}, {1, 16, 44100}, {2, 16, 48000}};
    // Eight bytes split into whole frames for every case, for example 8 one-byte frames at 1
    // channel of 8 bits and 2 four-byte frames at 2 channels of 16 bits, so no case is refused for
    // a partial frame.
    const std::string data = "\x01\x80\xFF\x7F\x10\x20\x30\x40";
    for (const Case& c : cases) {
        DecodedSound sound;
        ASSERT_TRUE(Read(&SoundFiles::ReadWav, PcmWav(c.channels, c.bits, c.rate, data), sound));
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.bits, c.bits);
        EXPECT_EQ(sound.format.rate, c.rate);
        // WAV data is not converted: the bytes come out exactly as stored, whatever the width.
        EXPECT_EQ(AsString(sound.bytes), data);
    }
}

TEST_F(SoundFilesTest, WavChunkRules)
{
    DecodedSound sound;
    // Data before any format: one channel, 22050 Hz, 16 bits.
    ASSERT_TRUE(Read(&SoundFiles::ReadWav, Wav().Data("abcd").Fmt(2, 8, 8000).Done(), sound));
    // The fmt chunk that comes after the data leaves no mark on the result.
    EXPECT_EQ(sound.format.channels, 1);
    EXPECT_EQ(sound.format.bits, 16);
    EXPECT_EQ(sound.format.rate, 22050u);

    // A chunk of odd size is followed at once by the next one (no pad byte);
    // unknown chunks are passed over.
    ASSERT_TRUE(Read(&SoundFiles::ReadWav, Wav().Chunk("LIST", "odd").Fmt(1, 8, 8000).Data("xyz").Done(), sound));
    // The three-byte LIST chunk ends at an odd offset. Getting "xyz" back shows the reader went
    // straight on to the fmt id without skipping a byte.
    EXPECT_EQ(AsString(sound.bytes), "xyz");

    // A "fmt " chunk longer than its fields is skipped to its end.
    ASSERT_TRUE(Read(&SoundFiles::ReadWav,
                     Wav().Chunk("fmt ", U16(1) + U16(1) + U32(8000) + U32(8000) + U16(1) + U16(8) + "extra")
                         .Data("ab")
                         .Done(),
                     sound));
    // This fmt body is 21 bytes: 16 for the standard fields plus "extra". Getting "ab" shows the
    // reader went past all 21 bytes to find the data chunk.
    EXPECT_EQ(AsString(sound.bytes), "ab");

    // The combination byte undoes what was stored; without the chunk the
    // data is used as it is.
    std::string plain = "\x11\x22\x33\x44";
    // combined is plain with every byte XORed with 0x5A; for example, 0x11 becomes 0x4B.
    std::string combined;
    for (char ch : plain)
        combined += char(ch ^ 0x5A);
    ASSERT_TRUE(Read(&SoundFiles::ReadWav, Wav().Chunk("xor ", "\x5A").Fmt(1, 16, 8000).Data(combined).Done(), sound));
    EXPECT_EQ(AsString(sound.bytes), plain);
    // The same bytes with no xor chunk come back still combined.
    ASSERT_TRUE(Read(&SoundFiles::ReadWav, PcmWav(1, 16, 8000, combined), sound));
    EXPECT_EQ(AsString(sound.bytes), combined);
}

TEST_F(SoundFilesTest, AWavWithADependencyLoadsOnlyWhileItsFileIsUnchanged)
{
    // The dependency's file lives in the test folder, and its write time is read back from the
    // file system so the chunk can state it exactly.
    const std::string source = mFolder / "source.txt";
    Platform::Testing::WriteWholeFile(source, "made from this");
    uint64_t time = 0;
    ASSERT_TRUE(Platform::FileLastWriteTime(source, time));
    ASSERT_NE(time, 0u);
    auto dep = [](const std::string& name, uint64_t fileTime) {
        // The dep chunk body is a 16-bit name length, the name, then the 64-bit time as its low 32
        // bits followed by its high 32 bits, each lowest byte first.
        std::string content = U16(uint32_t(name.size())) + name + U32(uint32_t(fileTime)) + U32(uint32_t(fileTime >> 32));
        return Wav().Chunk("dep ", content).Fmt(1, 8, 8000).Data("ab").Done();
    };
    struct Case {
        std::string name;
        uint64_t time;
        bool loads;
    } cases[] = {
        {source, time, true},
        {source, time + 1, false},                   // low word differs
        {source, time + (uint64_t(1) << 32), false}, // high word differs
        {mFolder / "missing.txt", 0, true},
        {mFolder / "missing.txt", time, false},
    };
    // Each case changes one thing. A time off by one in either word refuses the sound, and a file
    // that does not exist loads only when the stated time is 0.
    for (const Case& c : cases) {
        DecodedSound sound;
        std::string error;
        EXPECT_EQ(Read(&SoundFiles::ReadWav, dep(c.name, c.time), sound, error), c.loads) << c.name << " " << error;
    }
}

// Every case must fail and leave a non-empty reason.
TEST_F(SoundFilesTest, DamagedWavFilesAreRefusedWithAReason)
{
    const std::string frames = "\x01\x02\x03\x04";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"not RIFF", "RIFX" + U32(4) + "WAVE"},
        {"not WAVE", "RIFF" + U32(4) + "AVI "},
        {"no data chunk", Wav().Fmt(1, 16, 8000).Done()},
        {"cut inside a chunk header", Wav().Fmt(1, 16, 8000).Done() + "da"},
        {"not PCM", Wav().Fmt(1, 16, 8000, 3).Data(frames).Done()},
        {"zero channels", Wav().Fmt(0, 16, 8000).Data(frames).Done()},
        {"zero bits", Wav().Fmt(1, 0, 8000).Data(frames).Done()},
        {"24 bits", Wav().Fmt(1, 24, 8000).Data("abcdef").Done()},
        {"three channels", Wav().Fmt(3, 16, 8000).Data("abcdef").Done()},
        {"rate below 100", Wav().Fmt(1, 16, 50).Data(frames).Done()},
        {"format chunk too short", Wav().Chunk("fmt ", U16(1) + U16(1)).Data(frames).Done()},
        {"data past the end", Wav().Fmt(1, 16, 8000).ChunkWithSize("data", 1000, frames).Done()},
        {"data size near 4 GiB", Wav().Fmt(1, 16, 8000).ChunkWithSize("data", 0xFFFFFFF0u, frames).Done()},
        {"other chunk past the end", Wav().ChunkWithSize("LIST", 0xFFFFFFFFu, "x").Done()},
        {"data shorter than a frame", Wav().Fmt(2, 16, 8000).Data("abc").Done()},
        {"dependency chunk too short", Wav().Chunk("dep ", U16(200) + "abc").Fmt(1, 8, 8000).Data("ab").Done()},
        {"empty combination chunk", Wav().Chunk("xor ", "").Fmt(1, 8, 8000).Data("ab").Done()},
    };
    // Among widths only 8 and 16 bits load, and among channel counts only 1 and 2. A size at the
    // top of the 32-bit range, far past the file's end, is refused just as a size of 1000 is.
    for (const Case& c : cases) {
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Read(&SoundFiles::ReadWav, c.bytes, sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// Each byte maps to a fixed 16-bit sample. The pairs show that a byte and the same byte with its
// top bit cleared give equal magnitudes of opposite sign (128 gives 31616, 0 gives -31616), and
// that 255 and 127 both give 0.
TEST_F(SoundFilesTest, MuLawBytesExpandBySegments)
{
    struct Case {
        uint8_t byte;
        int16_t sample;
    } cases[] = {{255, 0}, {127, 0}, {240, 120}, {224, 368}, {129, 30592}, {128, 31616}, {0, -31616}, {1, -30592}};
    for (const Case& c : cases)
        EXPECT_EQ(SoundFiles::MuLawToSample(c.byte), c.sample) << int(c.byte);
}

TEST_F(SoundFilesTest, AuFilesInBothEncodings)
{
    DecodedSound sound;
    // Encoding 1 is expanded to 16-bit samples through the mapping tested above, so three bytes
    // become six.
    ASSERT_TRUE(Read(&SoundFiles::ReadAu, Au(1, 8000, 1, std::string("\x80\xFF\x00", 3)), sound));
    EXPECT_EQ(sound.format.bits, 16);
    EXPECT_EQ(sound.format.rate, 8000u);
    // The three expected values are what the mapping gives for 0x80, 0xFF and 0x00.
    EXPECT_EQ(AsString(sound.bytes), Bytes16({31616, 0, -31616}));

    // Signed 8-bit samples become the unsigned ones 8-bit sounds hold:
    // -128, -1, 0, 127 are 0, 127, 128, 255.
    ASSERT_TRUE(Read(&SoundFiles::ReadAu, Au(2, 11025, 2, std::string("\x80\xFF\x00\x7F", 4), 32), sound));
    // An offset of 32 puts eight zero bytes between the 24-byte header and the data, and the
    // reader skips them.
    EXPECT_EQ(sound.format.bits, 8);
    EXPECT_EQ(sound.format.channels, 2);
    EXPECT_EQ(AsString(sound.bytes), std::string("\x00\x7F\x80\xFF", 4));
}

// The offset cases overwrite the big-endian header word at byte 4; the size cases pass statedSize
// instead of the data's real length.
TEST_F(SoundFilesTest, DamagedAuFilesAreRefusedWithAReason)
{
    const std::string data = "\x10\x20\x30\x40";
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not AU", "snd." + std::string(20, '\0')},
        {"header cut short", Au(1, 8000, 1, data).substr(0, 16)},
        {"encoding 3", Au(3, 8000, 1, data)},
        {"zero channels", Au(2, 8000, 0, data)},
        {"three channels", Au(2, 8000, 3, data)},
        {"zero rate", Au(2, 0, 1, data)},
        {"data past the end", Au(2, 8000, 1, data, 24, 400)},
        {"data size unknown", Au(2, 8000, 1, data, 24, 0xFFFFFFFFu)},
        {"offset past the end", Au(2, 8000, 1, data).replace(4, 4, U32BigEndian(1000))},
        {"offset near 4 GiB", Au(2, 8000, 1, data).replace(4, 4, U32BigEndian(0xFFFFFFF0u))},
    };
    // The "data size unknown" case states 0xFFFFFFFF, and it is refused like a size that runs past
    // the end.
    for (const Case& c : cases) {
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Read(&SoundFiles::ReadAu, c.bytes, sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST_F(SoundFilesTest, OggVorbisDecodesToItsWholeLengthAtItsOwnRate)
{
    // The last decodes past the first megabyte, where the buffer grows.
    struct Case {
        int channels;
        uint32_t rate;
        double seconds;
    } cases[] = {{1, 22050, 0.5}, {2, 44100, 0.5}, {2, 44100, 6.5}};
    for (const Case& c : cases) {
        // frames is rate times seconds. For example, 44100 × 6.5 = 286650 frames, and two 16-bit
        // channels make 1146600 bytes, past the 1048576 of a megabyte.
        const int frames = int(c.rate * c.seconds);
        std::vector<int16_t> tone = Tone(frames, c.channels, c.rate, 440.0, 12000.0);
        DecodedSound sound;
        ASSERT_TRUE(Read(&SoundFiles::ReadOgg, Ogg(tone, c.channels, c.rate), sound));
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.format.bits, 16);
        EXPECT_EQ(sound.format.rate, c.rate);
        // The size must match the input exactly at two bytes per interleaved sample, so any
        // padding or lost tail fails here.
        ASSERT_EQ(sound.bytes.size(), tone.size() * 2) << "every frame, no more";
        // Lossy, but close: the error's energy is a small part of the tone's.
        double signal = 0, noise = 0;
        for (size_t i = 0; i < tone.size(); ++i) {
            // Each sample is rebuilt lowest byte first as a signed 16-bit value.
            int16_t got = int16_t(sound.bytes[i * 2] | (sound.bytes[i * 2 + 1] << 8));
            signal += double(tone[i]) * tone[i];
            noise += double(got - tone[i]) * (got - tone[i]);
        }
        // Noise below 1% of the signal's energy is a signal-to-noise ratio above 20 dB.
        EXPECT_LT(noise, signal * 0.01) << c.channels;
    }
}

TEST_F(SoundFilesTest, DamagedOggFilesAreRefusedWithAReason)
{
    // One second of mono at 22050 Hz. The cut and damaged files below are all made from it.
    const std::string good = Ogg(Tone(22050, 1, 22050, 300.0, 8000.0), 1, 22050);
    std::string corrupt = good;
    // From a third of the way in, every seventh byte is XORed with 0xA5.
    for (size_t i = corrupt.size() / 3; i < corrupt.size(); i += 7)
        corrupt[i] = char(corrupt[i] ^ 0xA5);
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a WAV", PcmWav(1, 16, 8000, "abcd")},
        {"cut in its headers", good.substr(0, 60)},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"three channels", Ogg(Tone(4000, 3, 22050, 300.0, 8000.0), 3, 22050)},
    };
    // Every case must fail with a reason; three channels is refused even though the encoder
    // produced the file.
    for (const Case& c : cases) {
        DecodedSound sound;
        std::string error;
        EXPECT_FALSE(Read(&SoundFiles::ReadOgg, c.bytes, sound, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Damage in the middle may decode to noise or fail; it must do neither
    // more nor less than the stated length.
    DecodedSound sound;
    std::string error;
    if (Read(&SoundFiles::ReadOgg, corrupt, sound, error)) {
        // 22050 frames of one 16-bit channel, which is 44100 bytes.
        EXPECT_EQ(sound.bytes.size(), 22050u * 2);
    }
}

// Files as other programs write them, beside the engine's own: RIFF chunks
// of odd size with and without their pad byte, an AU header that claims
// its own bytes as sound, and Ogg streams chained one after another.
TEST_F(SoundFilesTest, FilesFromTheWild)
{
    // 17 bytes is odd, so the padded and unpadded forms of the chunk differ by one byte.
    const std::string list17(17, 'L');
    const std::vector<int16_t> first = Tone(4000, 1, 22050, 300.0, 8000.0);
    const std::vector<int16_t> second = Tone(6000, 1, 22050, 500.0, 8000.0);
    // Two separate encodes with serials 1 and 2, joined end to end, form the chain; 4000 + 6000
    // samples are expected as 20000 bytes.
    const std::string chained = Ogg(first, 1, 22050, 1) + Ogg(second, 1, 22050, 2);
    struct Case {
        const char* what;
        Reader reader;
        std::string bytes;
        bool reads;
        std::string samples; // when it reads and the samples are exact
        size_t size;         // when it reads
    } cases[] = {
        {"padded odd LIST chunk", &SoundFiles::ReadWav,
         Wav().Fmt(1, 8, 8000).PaddedChunk("LIST", list17).Data("abcd").Done(), true, "abcd", 4},
        {"padded odd chunks in a row", &SoundFiles::ReadWav,
         Wav().PaddedChunk("LIST", list17).PaddedChunk("junk", "odd").Fmt(1, 8, 8000).Data("ab").Done(), true, "ab",
         2},
        {"unpadded odd chunk (the engine's own)", &SoundFiles::ReadWav,
         Wav().Fmt(1, 8, 8000).Chunk("LIST", list17).Data("abcd").Done(), true, "abcd", 4},
        {"unpadded odd dep and xor chunks", &SoundFiles::ReadWav,
         Wav().Chunk("xor ", std::string(1, '\0')).Chunk("dep ", U16(1) + "z" + U32(0) + U32(0)).Fmt(1, 8, 8000)
             .Data("ab").Done(),
         true, "ab", 2},
        {"AU offset inside the header", &SoundFiles::ReadAu,
         Au(2, 8000, 1, "abcd").replace(4, 4, U32BigEndian(8)), false, "", 0},
        {"AU offset 0", &SoundFiles::ReadAu, Au(2, 8000, 1, "abcd").replace(4, 4, U32BigEndian(0)), false, "", 0},
        {"AU with a note after its header", &SoundFiles::ReadAu, Au(2, 8000, 1, "\x01\x02", 32), true, "\x81\x82",
         2},
        {"two chained Ogg streams", &SoundFiles::ReadOgg, chained, true, "", (first.size() + second.size()) * 2},
    };
    // Odd chunks load both with and without the pad byte. AU offsets 0 and 8 lie inside the
    // 24-byte header and are refused. The AU note case reads 0x01 and 0x02 as signed 8-bit and
    // gets 0x81 and 0x82.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedSound sound;
        std::string error;
        // ASSERT stops the loop at the first case whose outcome differs, and the scoped trace
        // names that case.
        ASSERT_EQ(Read(c.reader, c.bytes, sound, error), c.reads) << error;
        if (!c.reads) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(sound.bytes.size(), c.size);
        // An empty samples field means only the size is checked, as for the lossy Ogg chain.
        if (!c.samples.empty()) {
            EXPECT_EQ(AsString(sound.bytes), c.samples);
        }
    }

    // The chain plays its second stream after the first, close to what was
    // encoded.
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Read(&SoundFiles::ReadOgg, chained, sound, error)) << error;
    std::vector<int16_t> both = first;
    both.insert(both.end(), second.begin(), second.end());
    double signal = 0, noise = 0;
    // Only the second stream's span is measured, starting at first.size(). This shows the second
    // stream is placed right after the first rather than dropped or overlapped.
    for (size_t i = first.size(); i < both.size(); ++i) {
        int16_t got = int16_t(sound.bytes[i * 2] | (sound.bytes[i * 2 + 1] << 8));
        signal += double(both[i]) * both[i];
        noise += double(got - both[i]) * (got - both[i]);
    }
    // The bound is 2% of the energy, looser than the 1% used for single streams.
    EXPECT_LT(noise, signal * 0.02);

    // A chain whose second stream changes the format is refused.
    EXPECT_FALSE(Read(&SoundFiles::ReadOgg, Ogg(first, 1, 22050, 1) + Ogg(second, 1, 11025, 2), sound, error));
    // The second stream's rate of 11025 differs from the first stream's 22050.
    EXPECT_FALSE(error.empty());
}

// The reader is chosen from the leading bytes: the WAV keeps 8 bits, the AU with encoding 1 comes
// out as 16 bits, and 1000 mono Ogg frames give 2000 bytes.
TEST_F(SoundFilesTest, AnySoundIsReadByItsSignature)
{
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(Read(&SoundFiles::ReadAnySound, PcmWav(1, 8, 8000, "ab"), sound, error)) << error;
    EXPECT_EQ(sound.format.bits, 8);
    ASSERT_TRUE(Read(&SoundFiles::ReadAnySound, Au(1, 8000, 1, "ab"), sound, error)) << error;
    EXPECT_EQ(sound.format.bits, 16);
    ASSERT_TRUE(Read(&SoundFiles::ReadAnySound, Ogg(Tone(1000, 1, 8000, 200.0, 5000.0), 1, 8000), sound, error))
        << error;
    EXPECT_EQ(sound.bytes.size(), 2000u);
    // These bytes carry none of the three signatures, so the file is refused.
    EXPECT_FALSE(Read(&SoundFiles::ReadAnySound, "ID3 and more", sound, error));
}

} // namespace
} // namespace Jorl
