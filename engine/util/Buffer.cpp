/*
 * Implements the bit-addressed byte array. Separate read and write positions, counted in bits,
 * move over mData, and mDataBitSize records the furthest bit written or set. Shorts, longs,
 * strings and byte runs all go through WriteByte or ReadByte one byte at a time, so they work at
 * any bit offset. Reading past the stored bytes yields zeros rather than failing.
 */
#include "engine/util/Buffer.h"

#include <algorithm>

namespace Jorl {

void Buffer::Clear()
{
    mData.clear();
    // Drops the bytes and rewinds both positions; vector::clear keeps the allocated capacity.
    mDataBitSize = mReadBitPos = mWriteBitPos = 0;
}

// Writes address the byte under the write position rather than appending,
// so a write after SetData or at an odd position can never run off the end.
void Buffer::EnsureBytes(size_t count)
{
    if (mData.size() < count)
        mData.resize(count, 0);
}

void Buffer::WriteByte(int value)
{
    size_t idx = size_t(mWriteBitPos / 8);
    int s = mWriteBitPos % 8;
    if (s == 0) {
        EnsureBytes(idx + 1);
        mData[idx] = uint8_t(value);
    } else {
        // An unaligned byte straddles two: with s = 3 and value 0xAB, the first byte keeps its low
        // 3 bits and gains 0xAB << 3 cut to 8 bits, while the second becomes 0xAB >> 5 = 5, losing
        // whatever it held.
        EnsureBytes(idx + 2);
        mData[idx] = uint8_t((mData[idx] & ((1 << s) - 1)) | (value << s));
        mData[idx + 1] = uint8_t((value & 255) >> (8 - s));
    }
    mWriteBitPos += 8;
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteBits(int value, int count)
{
    for (int i = 0; i < count; ++i) {
        size_t idx = size_t(mWriteBitPos / 8);
        int bit = mWriteBitPos % 8;
        EnsureBytes(idx + 1);
        // Entering a fresh byte zeroes it, so bits already stored above the write position there
        // are cleared; WriteBits(5, 3) at bit 0 leaves 0x05.
        if (bit == 0)
            mData[idx] = 0;
        if ((uint32_t(value) >> i) & 1)
            mData[idx] |= uint8_t(1 << bit);
        ++mWriteBitPos;
    }
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteShort(int16_t value)
{
    WriteByte(value & 255);
    WriteByte((uint16_t(value) >> 8) & 255);
}

void Buffer::WriteLong(int32_t value)
{
    for (int i = 0; i < 4; ++i)
        WriteByte(int((uint32_t(value) >> (8 * i)) & 255));
}

void Buffer::WriteString(const std::string& s)
{
    int n = int(std::min<size_t>(s.size(), kMaxStringLength));
    WriteShort(int16_t(n));
    WriteBytes(s.data(), n);
}

void Buffer::WriteBytes(const void* data, int length)
{
    auto p = static_cast<const uint8_t*>(data);
    for (int i = 0; i < length; ++i)
        WriteByte(p[i]);
}

void Buffer::SetData(const void* data, int length)
{
    auto p = static_cast<const uint8_t*>(data);
    // A negative length gives an empty buffer. The read and write positions are left as they were.
    mData.assign(p, p + std::max(length, 0));
    mDataBitSize = int32_t(mData.size() * 8);
}

uint8_t Buffer::ReadByte()
{
    int r = mReadBitPos;
    // Rounding r up finds the last byte the read touches: at r = 3 with two bytes, (3 + 7) / 8 = 1
    // < 2 passes; with one byte it fails and the position stays put.
    if (size_t((r + 7) / 8) >= mData.size())
        return 0; // fewer than 8 bits remain
    int s = r % 8;
    uint8_t result;
    if (s == 0)
        result = mData[size_t(r / 8)];
    else
        result = uint8_t((mData[size_t(r / 8)] >> s) | (mData[size_t(r / 8) + 1] << (8 - s)));
    mReadBitPos += 8;
    return result;
}

int32_t Buffer::ReadBits(int count, bool signExtend)
{
    uint32_t result = 0;
    bool lastBit = false;
    for (int i = 0; i < count && i < 32; ++i) {
        if (size_t(mReadBitPos / 8) >= mData.size())
            break;
        // Bits arrive least significant first, at bit i of the result. The loop stops at the end
        // of the bytes, leaving the higher bits zero.
        lastBit = (mData[size_t(mReadBitPos / 8)] >> (mReadBitPos % 8)) & 1;
        ++mReadBitPos;
        if (lastBit)
            result |= 1u << i;
    }
    // Copies the last bit read into every higher bit: ReadBits(3, true) over bits 1, 0, 1 gives 5
    // | ~0u << 3 = -3.
    if (signExtend && lastBit && count < 32)
        result |= ~0u << count;
    return int32_t(result);
}

int16_t Buffer::ReadShort()
{
    uint16_t lo = ReadByte();
    uint16_t hi = ReadByte();
    return int16_t(lo | (hi << 8));
}

int32_t Buffer::ReadLong()
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(ReadByte()) << (8 * i);
    return int32_t(v);
}

std::string Buffer::ReadString()
{
    // The length is signed, so a stored length with its top bit set yields an empty string and
    // consumes nothing more.
    int len = ReadShort();
    if (len < 0)
        return std::string();
    std::string s(size_t(len), '\0');
    for (int i = 0; i < len; ++i)
        s[size_t(i)] = char(ReadByte());
    return s;
}

void Buffer::ReadBytes(void* data, int length)
{
    auto p = static_cast<uint8_t*>(data);
    for (int i = 0; i < length; ++i)
        p[i] = ReadByte();
}

} // namespace Jorl
