/*
 * Reads and writes the demo file's byte layout, and reads raw byte runs out of a playback stream.
 * ParseDemoFile walks the bytes with a bounds-checked little-endian reader in the order
 * SerializeDemoFile writes them: magic, format version, seed, a version text with a 16-bit length,
 * the marker block (format versions above 1 only), the update count, and then the rest as the
 * stream. A short read ends parsing with the invalid-file text, and `out` is reset first, so after
 * a failure it may hold partly read fields but nothing from before. ReadDemoBytes and
 * SkipDemoBytes move through the bit buffer during playback and stop at its end instead of going
 * past it.
 */
#include "engine/app/DemoFile.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Jorl {

namespace {

// Little-endian fields in order, refusing to read past the end.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    size_t Position() const { return mPos; }
    // Never negative, because each read checks Left() before moving mPos forward.
    size_t Left() const { return mSize - mPos; }
    bool U32(uint32_t& value)
    {
        if (Left() < 4)
            return false;
        // The lowest byte comes first: the bytes 01 02 03 04 give 0x04030201.
        value = uint32_t(mData[mPos]) | uint32_t(mData[mPos + 1]) << 8 | uint32_t(mData[mPos + 2]) << 16 |
                uint32_t(mData[mPos + 3]) << 24;
        mPos += 4;
        return true;
    }
    bool U16(uint32_t& value)
    {
        if (Left() < 2)
            return false;
        value = uint32_t(mData[mPos]) | uint32_t(mData[mPos + 1]) << 8;
        mPos += 2;
        return true;
    }
    // Returns null when fewer than `count` bytes are left, without moving the position, so callers
    // can treat null as a short file.
    const uint8_t* Take(size_t count)
    {
        if (Left() < count)
            return nullptr;
        const uint8_t* p = mData + mPos;
        mPos += count;
        return p;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// Writes the low byte first, so 0x12345678 is stored as 78 56 34 12, the same order
// ByteReader::U32 reads back.
void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The bit buffer counts bits in 32 bits: larger streams cannot be read.
constexpr size_t kMaxStreamBytes = size_t(INT_MAX) / 8;

} // namespace

bool ParseDemoFile(const uint8_t* data, size_t size, const std::string& productVersion, DemoFileContents& out,
                   std::string& error)
{
    static const char* const kInvalid = "Invalid demo file.";
    out = DemoFileContents();
    ByteReader reader(data, size);
    uint32_t magic = 0;
    if (!reader.U32(magic) || magic != kDemoFileMagic) {
        error = kInvalid;
        return false;
    }
    uint32_t textLength = 0;
    if (!reader.U32(out.mVersion) || !reader.U32(out.mSeed) || !reader.U16(textLength)) {
        error = kInvalid;
        return false;
    }
    const uint8_t* text = reader.Take(textLength);
    if (!text) {
        error = kInvalid;
        return false;
    }
    // All textLength bytes were consumed above, but only the first kDemoMaxVersionText of them
    // take part in the comparison.
    std::string versionText(reinterpret_cast<const char*>(text), std::min<size_t>(textLength, kDemoMaxVersionText));
    if (versionText != productVersion) {
        error = "This demo file appears to be for '" + versionText + "'";
        return false;
    }

    // Files of format version 1 have no marker block, so the update count follows the version text
    // directly.
    if (out.mVersion > 1) {
        uint32_t blockLength = 0;
        // Demanding less than what is left, not just no more, means the block can never take every
        // remaining byte.
        if (!reader.U32(blockLength) || blockLength >= reader.Left()) {
            error = kInvalid;
            return false;
        }
        Buffer block;
        block.SetData(reader.Take(blockLength), int(blockLength));
        uint32_t count = uint32_t(block.ReadLong());
        uint32_t read = 0;
        // Stops at the stated count or when the block runs out. A count of 3 in a block holding
        // only 2 markers leaves read at 2, and the file is refused below.
        while (read < count && !block.AtEnd()) {
            DemoMarker marker;
            marker.mName = block.ReadString();
            marker.mUpdate = block.ReadLong();
            out.mMarkers.push_back(std::move(marker));
            ++read;
        }
        if (read < count) {
            error = kInvalid;
            return false;
        }
    }

    uint32_t length = 0;
    // An empty stream is refused, and so is one whose bit count would not fit the buffer's 32-bit
    // counter.
    if (!reader.U32(length) || reader.Left() < 1 || reader.Left() > kMaxStreamBytes) {
        error = kInvalid;
        return false;
    }
    out.mLength = int(length);
    const uint8_t* stream = reader.Take(reader.Left());
    // The size minus the stream's offset is exactly the number of bytes Take just returned, so the
    // stream is everything after the update count.
    out.mStream.assign(stream, stream + (size - (stream - data)));
    return true;
}

std::string SerializeDemoFile(uint32_t seed, const std::string& productVersion,
                              const std::vector<DemoMarker>& markers, int length, const Buffer& stream)
{
    std::string out;
    PutU32(out, kDemoFileMagic);
    PutU32(out, kDemoFileVersion);
    PutU32(out, seed);
    // The length is 16 bits: a longer text is cut so the two agree.
    size_t textLength = std::min<size_t>(productVersion.size(), 0xFFFF);
    out.push_back(char(textLength & 0xFF));
    out.push_back(char(textLength >> 8));
    out.append(productVersion, 0, textLength);

    // The markers go through a bit buffer, so ParseDemoFile reads them back with the same Buffer
    // calls.
    Buffer block;
    block.WriteLong(int32_t(markers.size()));
    for (const DemoMarker& marker : markers) {
        block.WriteString(marker.mName);
        block.WriteLong(marker.mUpdate);
    }
    PutU32(out, uint32_t(block.GetDataLen()));
    if (block.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(block.GetData()), size_t(block.GetDataLen()));

    PutU32(out, uint32_t(length));
    if (stream.GetDataLen() > 0)
        out.append(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetDataLen()));
    return out;
}

std::vector<uint8_t> ReadDemoBytes(Buffer& buffer, uint32_t length)
{
    // Counts whole bytes only: 10 bits left gives 1.
    int64_t left = (int64_t(buffer.GetDataBitSize()) - buffer.GetReadBitPos()) / 8;
    size_t count = size_t(std::min<int64_t>(length, std::max<int64_t>(left, 0)));
    std::vector<uint8_t> bytes(count);
    if (count > 0)
        buffer.ReadBytes(bytes.data(), int(count));
    // On a short read, the position jumps to the end, so later reads see an ended stream rather
    // than the leftover bits. With 1 byte left and a length of 4, one byte is returned and the
    // buffer is then at its end.
    if (count < length)
        buffer.SetReadBitPos(buffer.GetDataBitSize());
    return bytes;
}

void SkipDemoBytes(Buffer& buffer, uint32_t length)
{
    // Computed in 64 bits so that length times 8 cannot overflow before the clamp to the data
    // size.
    int64_t target = int64_t(buffer.GetReadBitPos()) + int64_t(length) * 8;
    buffer.SetReadBitPos(int(std::min<int64_t>(target, buffer.GetDataBitSize())));
}

} // namespace Jorl
