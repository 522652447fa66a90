#pragma once
// A growable byte array written and read bit by bit or byte by byte: bits
// least significant first, numbers little-endian, strings with a 16-bit
// length. It carries demo streams, recorded values and HTTP bodies.
#include <cstdint>
#include <string>
#include <vector>

namespace Jorl {

class Buffer {
public:
    // The longest string a 16-bit signed length can carry.
    static constexpr int kMaxStringLength = 32767;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    void SeekFront() { mReadBitPos = 0; }
    // Puts the read position back to one taken earlier with GetReadBitPos.
    void SetReadBitPos(int pos) { mReadBitPos = pos < 0 ? 0 : pos > mDataBitSize ? mDataBitSize : pos; }

    void WriteByte(int value);
    void WriteBits(int value, int count);
    void WriteBool(bool flag) { WriteByte(flag ? 1 : 0); }
    void WriteShort(int16_t value);
    void WriteLong(int32_t value);
    // Longer strings are cut at kMaxStringLength bytes so the length that
    // precedes them always matches what follows.
    void WriteString(const std::string& s);
    void WriteBytes(const void* data, int length);
    void SetData(const void* data, int length);

    uint8_t ReadByte();
    int32_t ReadBits(int count, bool signExtend);
    bool ReadBool() { return ReadByte() != 0; }
    int16_t ReadShort();
    int32_t ReadLong();
    std::string ReadString();
    void ReadBytes(void* data, int length);

    const uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
    int GetDataLen() const { return (mDataBitSize + 7) / 8; }
    bool AtEnd() const { return mReadBitPos >= mDataBitSize; }

    int GetReadBitPos() const { return mReadBitPos; }
    int GetWriteBitPos() const { return mWriteBitPos; }
    int GetDataBitSize() const { return mDataBitSize; }

private:
    void EnsureBytes(size_t count);

    std::vector<uint8_t> mData;
    int32_t mDataBitSize = 0;
    int32_t mReadBitPos = 0;
    int32_t mWriteBitPos = 0;
};

} // namespace Jorl
