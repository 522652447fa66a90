/*
 * Decodes WAV, Ogg Vorbis and AU sound files into raw PCM bytes with their format, reading through
 * the archive-aware PakF calls. ReadAnySound picks a reader from the first four bytes. Each reader
 * fills a DecodedSound or leaves its reason in `error`, and LoadSoundFile opens a path, runs a
 * given reader and wraps the result in a shared PcmBuffer. FileReader pairs a PakFile with its
 * size so that header fields can be checked against the bytes actually there. PcmWavHeader goes
 * the other way, building the 44-byte header of a PCM WAV file for a format and data length.
 */
#include "engine/sound/SoundFiles.h"

#include "engine/pak/PakFile.h"
#include "engine/platform/files/FileSystem.h"
#include "engine/util/Format.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace Jorl::SoundFiles {
namespace {

// Stores the reason and returns false, so a reader can fail in one statement.
bool Fail(std::string& error, std::string why)
{
    error = std::move(why);
    return false;
}

// Reads through the archive-aware calls with the file's size known, so that
// every size a header gives is checked against what is there.
class FileReader {
public:
    explicit FileReader(PakFile* file) : mFile(file)
    {
        // Seeks to the end to learn the size; a failed seek or a negative tell leaves it at 0, so
        // every later bounds check against it fails.
        if (PakFSeek(file, 0, 2) == 0)
            mSize = PakFTell(file);
        // Back to the start, where each reader begins its header.
        PakFSeek(file, 0, 0);
        if (mSize < 0)
            mSize = 0;
    }

    int64_t Size() const { return mSize; }
    int64_t Tell() const { return PakFTell(mFile); }
    bool SeekTo(int64_t position)
    {
        // Refuses positions that PakFSeek's long offset cannot hold.
        return position >= 0 && position <= LONG_MAX && PakFSeek(mFile, long(position), 0) == 0;
    }
    // True only when every byte arrives; a zero count succeeds without touching the file.
    bool Bytes(void* out, size_t count) { return count == 0 || PakFRead(out, 1, count, mFile) == count; }
    bool U8(uint8_t& value) { return Bytes(&value, 1); }
    bool U16(uint16_t& value)
    {
        uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        // Little-endian: bytes 0x34 0x12 give 0x1234.
        value = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        value = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool U32BigEndian(uint32_t& value)
    {
        uint8_t b[4];
        if (!Bytes(b, 4))
            return false;
        // Big-endian, the order AU headers use.
        value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        return true;
    }
    // Whether four printable characters, as a chunk id is made of, stand
    // at that position; the position is not kept.
    bool ChunkIdAt(int64_t position)
    {
        const int64_t here = Tell();
        char id[4];
        // All four bytes must lie inside the file; an id ending exactly at the end still counts.
        bool found = position + 4 <= mSize && SeekTo(position) && Bytes(id, 4);
        for (int i = 0; found && i < 4; ++i)
            found = id[i] >= 0x20 && id[i] < 0x7F;
        // Returns to where it was, so the caller's read position is unchanged.
        SeekTo(here);
        return found;
    }
    // Bytes left from the current position.
    int64_t Remaining() const { return std::max<int64_t>(0, mSize - Tell()); }

private:
    PakFile* mFile;
    int64_t mSize = 0;
};

std::string ChunkName(const char id[4])
{
    std::string name;
    for (int i = 0; i < 4; ++i)
        name += (id[i] >= 0x20 && id[i] < 0x7F) ? id[i] : '?';
    return name;
}

bool CheckFormat(const Platform::PcmFormat& format, std::string& error)
{
    // Zero channels or bits get their own message before the general playability check.
    if (format.channels == 0)
        return Fail(error, "the sound has zero channels");
    if (format.bits == 0)
        return Fail(error, "the samples have zero bits");
    std::string why;
    if (!Platform::PcmBuffer::IsPlayable(format, &why))
        return Fail(error, why);
    return true;
}

size_t OggRead(void* buffer, size_t size, size_t count, void* source)
{
    return PakFRead(buffer, size, count, static_cast<PakFile*>(source));
}

int OggSeek(void* source, ogg_int64_t offset, int origin)
{
    // A null source or an offset outside long's range returns -1, the failure value of a
    // vorbisfile seek callback.
    if (!source || offset < LONG_MIN || offset > LONG_MAX)
        return -1;
    return PakFSeek(static_cast<PakFile*>(source), long(offset), origin);
}

long OggTell(void* source) { return PakFTell(static_cast<PakFile*>(source)); }

} // namespace

bool ReadWav(PakFile* file, DecodedSound& out, std::string& error)
{
    FileReader in(file);
    char tag[4];
    uint32_t riffSize = 0;
    if (!in.Bytes(tag, 4) || std::memcmp(tag, "RIFF", 4) != 0)
        return Fail(error, "not a RIFF file");
    if (!in.U32(riffSize) || !in.Bytes(tag, 4) || std::memcmp(tag, "WAVE", 4) != 0)
        return Fail(error, "not a WAVE file");

    // What holds when no "fmt " chunk comes before the data.
    Platform::PcmFormat format{1, 16, 22050};
    // XORed onto every data byte when an "xor " chunk gives it; 0 leaves the data as read.
    uint8_t combination = 0;
    uint32_t dataSize = 0;
    for (;;) {
        char id[4];
        uint32_t size = 0;
        if (!in.Bytes(id, 4) || !in.U32(size))
            return Fail(error, "the file ends before its \"data\" chunk");
        // The body's start. A chunk claiming more bytes than the file holds is refused here,
        // before anything is read from it.
        const int64_t start = in.Tell();
        if (start + int64_t(size) > in.Size())
            return Fail(error, "chunk \"" + ChunkName(id) + "\" runs past the end of the file");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t formatTag = 0, channels = 0, blockAlign = 0, bits = 0;
            uint32_t rate = 0, bytesPerSecond = 0;
            if (size < 16)
                return Fail(error, "the \"fmt \" chunk is too short");
            // Only the first 16 bytes are read; any extension is passed over by the seek to the
            // chunk's end.
            in.U16(formatTag), in.U16(channels), in.U32(rate), in.U32(bytesPerSecond), in.U16(blockAlign);
            in.U16(bits);
            if (formatTag != 1)
                return Fail(error, FormatString("format %u is not PCM", unsigned(formatTag)));
            // A later "fmt " chunk replaces an earlier one, so the last one before "data" is used.
            format = Platform::PcmFormat{channels, bits, rate};
        } else if (std::memcmp(id, "dep ", 4) == 0) {
            uint16_t length = 0;
            if (size < 2 || !in.U16(length))
                return Fail(error, "the \"dep \" chunk is too short");
            // The name length is capped at 255, and the chunk must hold the name plus two 32-bit
            // halves of a write time. Example: length 10 needs a size of at least 2 + 10 + 8 = 20.
            length = std::min<uint16_t>(length, 255);
            if (size < 2u + length + 8u)
                return Fail(error, "the \"dep \" chunk is too short");
            std::string name(length, '\0');
            uint32_t low = 0, high = 0;
            in.Bytes(name.data(), length), in.U32(low), in.U32(high);
            uint64_t actual = 0;
            Platform::FileLastWriteTime(name, actual); // stays 0 when the file is missing
            // The named file's write time is compared in its low and high 32-bit halves; any
            // difference refuses the sound.
            if (uint32_t(actual >> 32) != high || uint32_t(actual) != low)
                return Fail(error, "\"" + name + "\", which the sound was made from, has changed");
        } else if (std::memcmp(id, "xor ", 4) == 0) {
            if (size < 1 || !in.U8(combination))
                return Fail(error, "the \"xor \" chunk is empty");
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The loop stops at "data" with the position on its first byte, so chunks after it are
            // never read.
            dataSize = size;
            break;
        }
        // Standard RIFF files pad a chunk of odd size with one byte; this
        // engine's own files do not. The next chunk's id tells which.
        int64_t next = start + int64_t(size);
        // Example: a 7-byte chunk starting at 100 ends at 107; if no printable id stands at 107
        // but one does at 108, the pad byte is skipped. When both places hold an id, or neither
        // does, no pad is assumed.
        if ((size & 1) && !in.ChunkIdAt(next) && in.ChunkIdAt(next + 1))
            ++next;
        if (!in.SeekTo(next))
            return Fail(error, "the file cannot be read past chunk \"" + ChunkName(id) + "\"");
    }

    // Checked after the loop, so the last "fmt " chunk, or the default, is the format judged.
    if (!CheckFormat(format, error))
        return false;
    // At least one whole frame's block must be present.
    if (dataSize < uint32_t(format.BlockAlign()))
        return Fail(error, "the \"data\" chunk holds no sample frame");
    out.format = format;
    out.bytes.resize(dataSize);
    if (!in.Bytes(out.bytes.data(), dataSize))
        return Fail(error, "the sample data is cut short");
    // Applied after the whole read; with 0 the data is left as read.
    if (combination != 0) {
        for (uint8_t& byte : out.bytes)
            byte ^= combination;
    }
    return true;
}

bool ReadOgg(PakFile* file, DecodedSound& out, std::string& error)
{
    // The callbacks read from wherever the file stands, so it goes back to the start first.
    PakFSeek(file, 0, 0);
    // The file stays the caller's: no close callback.
    ov_callbacks callbacks{&OggRead, &OggSeek, nullptr, &OggTell};
    OggVorbis_File vorbis;
    if (ov_open_callbacks(file, &vorbis, nullptr, 0, callbacks) < 0)
        return Fail(error, "not an Ogg Vorbis stream");

    bool ok = false;
    const vorbis_info* info = ov_info(&vorbis, -1);
    // With -1 this is the frame count of all chained streams together.
    const ogg_int64_t total = ov_pcm_total(&vorbis, -1);
    if (!info)
        Fail(error, "the stream has no information header");
    else if (info->channels < 1 || info->channels > 2)
        Fail(error, FormatString("%d channels: sounds have one or two", info->channels));
    else if (info->rate < long(Platform::PcmBuffer::kMinRate) || info->rate > long(Platform::PcmBuffer::kMaxRate))
        Fail(error, "the sample rate is outside 100 to 200000 Hz");
    else if (total <= 0)
        Fail(error, "the stream's length is unknown or zero");
    else if (uint64_t(total) > kMaxDecodedBytes / uint64_t(info->channels * 2))
        Fail(error, "the stream is too long for a sound");
    // Opening a file of chained streams can leave the decoder at the start
    // of the last one: back to the first sample.
    else if (ov_pcm_tell(&vorbis) != 0 && ov_pcm_seek(&vorbis, 0) != 0)
        Fail(error, "the stream cannot be read from its start");
    else {
        const int channels = info->channels;
        const long rate = info->rate;
        out.format = Platform::PcmFormat{channels, 16, uint32_t(rate)};
        const size_t size = size_t(total) * size_t(channels * 2);
        // Decoded in place. The length is the file's own claim: the buffer
        // grows as samples come.
        out.bytes.assign(std::min<size_t>(size, size_t(1) << 20), 0);
        size_t filled = 0;
        bool changed = false;
        while (filled < size) {
            if (filled == out.bytes.size())
                out.bytes.resize(std::min(size, out.bytes.size() * 2));
            // ov_read takes an int length, so it is capped at INT_MAX.
            const int want = int(std::min<size_t>(out.bytes.size() - filled, INT_MAX));
            int link = 0;
            // Asks for little-endian (0), 16-bit (2), signed (1) samples; link reports which
            // chained stream the bytes came from.
            long got = ov_read(&vorbis, reinterpret_cast<char*>(out.bytes.data() + filled), want, 0, 2, 1, &link);
            if (got <= 0)
                break;
            const vorbis_info* now = ov_info(&vorbis, link);
            // A chained stream with another channel count or rate would mix formats in one buffer,
            // so decoding stops.
            if (!now || now->channels != channels || now->rate != rate) {
                changed = true;
                break;
            }
            filled += size_t(got);
        }
        // Trimmed to what was decoded, on success or failure alike.
        out.bytes.resize(filled);
        if (changed)
            Fail(error, "the stream changes its format part way");
        else if (filled < size)
            Fail(error, "the stream ends before its stated length");
        else
            ok = true;
    }
    // Reached on every path after a successful open; with no close callback the file stays open
    // for the caller.
    ov_clear(&vorbis);
    return ok;
}

std::shared_ptr<const Platform::PcmBuffer> LoadSoundFile(const std::string& path, Reader reader, std::string& error)
{
    // The error stays empty when the file cannot be opened, which tells a missing file apart from
    // an unreadable one.
    error.clear();
    PakFile* file = PakFOpen(path, "rb");
    if (!file)
        return nullptr;
    DecodedSound decoded;
    const bool ok = reader(file, decoded, error);
    PakFClose(file);
    // The decoded bytes are moved into the buffer, and Make can still refuse them with its own
    // error.
    return ok ? Platform::PcmBuffer::Make(decoded.format, std::move(decoded.bytes), &error) : nullptr;
}

std::string PcmWavHeader(const Platform::PcmFormat& format, uint64_t dataBytes)
{
    // The RIFF size counts "WAVE", both chunk headers and the format's 16 bytes.
    constexpr uint64_t kCounted = 36;
    // A data length that would overflow the 32-bit RIFF size gives an empty string. Example: 1000
    // data bytes give a RIFF size of 1036.
    if (dataBytes > 0xFFFFFFFFu - kCounted)
        return {};
    auto u16 = [](std::string& out, uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto u32 = [&u16](std::string& out, uint32_t v) {
        u16(out, v & 0xFFFF);
        u16(out, v >> 16);
    };
    std::string header = "RIFF";
    u32(header, uint32_t(dataBytes + kCounted));
    header += "WAVEfmt ";
    u32(header, 16);
    u16(header, 1); // PCM
    u16(header, uint32_t(format.channels));
    u32(header, format.rate);
    // Bytes per second: the block size times the rate.
    u32(header, uint32_t(format.BlockAlign()) * format.rate);
    u16(header, uint32_t(format.BlockAlign()));
    u16(header, uint32_t(format.bits));
    header += "data";
    u32(header, uint32_t(dataBytes));
    return header;
}

int16_t MuLawToSample(uint8_t byte)
{
    // Bytes from 128 up are positive, the rest negative; setting the top bit then maps both halves
    // onto 128 to 255.
    const int sign = byte >= 128 ? 1 : -1;
    const int v = byte | 128;
    int m;
    // Each run of 16 codes doubles the step, from 2 at the top run to 256 below 144, and each
    // offset joins its run onto the one above: v 240 gives 30 and v 239 gives 32.
    if (v >= 240)
        m = (255 - v) * 2;
    else if (v >= 224)
        m = (239 - v) * 4 + 32;
    else if (v >= 208)
        m = (223 - v) * 8 + 96;
    else if (v >= 192)
        m = (207 - v) * 16 + 224;
    else if (v >= 176)
        m = (191 - v) * 32 + 480;
    else if (v >= 160)
        m = (175 - v) * 64 + 992;
    else if (v >= 144)
        m = (159 - v) * 128 + 2016;
    else
        m = (143 - v) * 256 + 4064;
    // Scaled by 4 into 16-bit range. Example: byte 0x00 gives v 128, m = 15 * 256 + 4064 = 7904,
    // sample -31616; byte 0xFF gives 0.
    return int16_t(sign * m * 4);
}

bool ReadAu(PakFile* file, DecodedSound& out, std::string& error)
{
    FileReader in(file);
    char tag[4];
    if (!in.Bytes(tag, 4) || std::memcmp(tag, ".snd", 4) != 0)
        return Fail(error, "not an AU file");
    // Five big-endian fields follow the magic: data offset, data size, encoding, rate and
    // channels.
    uint32_t offset, size, encoding, rate, channels;
    if (!in.U32BigEndian(offset) || !in.U32BigEndian(size) || !in.U32BigEndian(encoding) ||
        !in.U32BigEndian(rate) || !in.U32BigEndian(channels))
        return Fail(error, "the AU header is cut short");
    // The header's 24 bytes are no sound.
    if (offset < 24)
        return Fail(error, FormatString("the sample data starts at %u, inside the 24-byte header", unsigned(offset)));
    if (encoding != 1 && encoding != 2)
        return Fail(error, FormatString("AU encoding %u is not read (1 and 2 are)", unsigned(encoding)));
    // Encoding 1 is widened to 16-bit samples as it is decoded; encoding 2 keeps its 8-bit
    // samples.
    const bool muLaw = encoding == 1;
    // The channel count is capped at 255 to fit the format, and CheckFormat then judges it.
    Platform::PcmFormat format{int(std::min<uint32_t>(channels, 255)), muLaw ? 16 : 8, rate};
    if (!CheckFormat(format, error))
        return false;
    // Written as a subtraction so that offset plus size cannot overflow.
    if (int64_t(offset) > in.Size() || int64_t(size) > in.Size() - int64_t(offset))
        return Fail(error, "the sample data runs past the end of the file");
    if (!in.SeekTo(offset))
        return Fail(error, "the sample data cannot be reached");
    std::vector<uint8_t> raw(size);
    if (!in.Bytes(raw.data(), size))
        return Fail(error, "the sample data is cut short");
    if (size < uint32_t(channels))
        return Fail(error, "the file holds no sample frame");

    out.format = format;
    if (muLaw) {
        // Each mu-law byte becomes two little-endian bytes, so the output is twice the data size.
        out.bytes.resize(size_t(size) * 2);
        for (size_t i = 0; i < raw.size(); ++i) {
            uint16_t sample = uint16_t(MuLawToSample(raw[i]));
            out.bytes[i * 2] = uint8_t(sample);
            out.bytes[i * 2 + 1] = uint8_t(sample >> 8);
        }
    } else {
        // Signed 8-bit samples; the mixer's 8-bit samples are unsigned.
        for (uint8_t& byte : raw)
            byte ^= 0x80;
        out.bytes = std::move(raw);
    }
    return true;
}

bool ReadAnySound(PakFile* file, DecodedSound& out, std::string& error)
{
    char tag[4] = {};
    const bool read = PakFRead(tag, 1, 4, file) == 4;
    // Rewinds so the chosen reader starts at the magic it checks again itself.
    PakFSeek(file, 0, 0);
    if (read && std::memcmp(tag, "RIFF", 4) == 0)
        return ReadWav(file, out, error);
    if (read && std::memcmp(tag, "OggS", 4) == 0)
        return ReadOgg(file, out, error);
    if (read && std::memcmp(tag, ".snd", 4) == 0)
        return ReadAu(file, out, error);
    // A file shorter than four bytes also ends up here.
    return Fail(error, "not a sound file this program reads");
}

} // namespace Jorl::SoundFiles
